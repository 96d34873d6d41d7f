#!/usr/bin/env python3
"""Runs every shell block of a README, or the examples of a manual page, against a build tree and
compares the outputs the README shows.

usage: run-readme.py DOCUMENT BIN_DIR EXAMPLES_DIR

DOCUMENT is Markdown (.md) or a troff manual page, whose EXAMPLES section's .nf blocks are sh blocks
(a comment line .\" in them is a # line). The blocks run in order, in one bash, in a scratch copy of
the examples folder with BIN_DIR first on the PATH, as the document tells its reader to run them:
  ```sh blocks        every line is a command and must exit 0 (or 1 where its comment says "exit 1");
                      a block whose first line is "# not run by the README test: WHY" is skipped
  ``` blocks of "$ "  a transcript: each "$ command" runs and must print exactly the lines below it,
                      up to a line "..." that stands for the rest
  ```json blocks      a document the examples folder holds as a file, so that its commands can use it
A README whose commands or outputs drift from what the build does fails.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIP_MARK = "# not run by the README test:"


class Command:
    def __init__(self, line_number, text, expected=None):
        self.line_number = line_number
        self.text = text
        self.expected = expected  # the lines a transcript shows; None for a sh block's line
        self.prefix_only = False


def blocks(readme_lines):
    """(language, first line number, lines) of every fenced block."""
    fence = None
    for number, line in enumerate(readme_lines, 1):
        if fence is None:
            if line.startswith("```"):
                fence = (line[3:].strip(), number + 1, [])
        elif line.startswith("```"):
            yield fence
            fence = None
        else:
            fence[2].append(line)


def manual_page_blocks(page_lines):
    """The EXAMPLES section's .nf blocks of a manual page, as sh blocks with troff's escapes undone."""
    in_examples, block = False, None
    for number, line in enumerate(page_lines, 1):
        if line.startswith(".SH"):
            in_examples = line.split(None, 1)[1:] == ["EXAMPLES"]
        elif in_examples and line == ".nf":
            block = ("sh", number + 1, [])
        elif block is not None and line == ".fi":
            yield block
            block = None
        elif block is not None:
            block[2].append("# " + line[4:] if line.startswith('.\\" ') else line.replace("\\-", "-"))


def commands_of(language, first, lines, skipped):
    if language == "sh":
        if lines and lines[0].startswith(SKIP_MARK):
            skipped.append((first, lines[0][len(SKIP_MARK):].strip()))
            return []
        return [Command(first + i, line) for i, line in enumerate(lines) if line.strip() and not line.lstrip().startswith("#")]
    if language or not lines or not lines[0].startswith("$ "):
        return []
    commands = []
    for i, line in enumerate(lines):
        if line.startswith("$ "):
            commands.append(Command(first + i, line[2:], expected=[]))
        elif line.strip() == "...":
            commands[-1].prefix_only = True
        else:
            commands[-1].expected.append(line.rstrip())
    return commands


def json_failures(readme, document_blocks, examples):
    shipped = set()
    for name in os.listdir(examples):
        if name.endswith(".json"):
            with open(os.path.join(examples, name), encoding="utf-8") as json_file:
                shipped.add(json_file.read().strip())
    for language, first, lines in document_blocks:
        if language == "json" and "\n".join(lines).strip() not in shipped:
            yield "%s:%d: the JSON block is no file of the examples folder" % (readme, first)


def comment_of(command_text):
    """The text after an unquoted #, enough for the README's lines."""
    match = re.search(r"\s#\s(.*)$", command_text)
    return match.group(1) if match else ""


def script_of(commands, outputs):
    lines = ["trap 'kill $(jobs -p) 2>/dev/null; wait' EXIT"]
    for index, command in enumerate(commands):
        output = os.path.join(outputs, str(index))
        # The newline before } ends a trailing comment.
        lines.append("{ %s\n} >'%s.out' 2>&1 </dev/null; echo $? >'%s.rc'" % (command.text, output, output))
    return "\n".join(lines) + "\n"


def failures_of(commands, outputs, readme):
    for index, command in enumerate(commands):
        where = "%s:%d: %s" % (readme, command.line_number, command.text)
        try:
            with open(os.path.join(outputs, "%d.rc" % index)) as rc_file:
                status = int(rc_file.read())
            with open(os.path.join(outputs, "%d.out" % index), errors="replace") as out_file:
                printed = [line.rstrip() for line in out_file.read().splitlines()]
        except (OSError, ValueError):
            yield "%s\n  did not run" % where
            continue
        if command.expected is None:
            allowed = {0, 1} if "exit 1" in comment_of(command.text) else {0}
            if status not in allowed:
                yield "%s\n  exit %d:\n    %s" % (where, status, "\n    ".join(printed[-20:]))
            continue
        shown = printed[: len(command.expected)] if command.prefix_only else printed
        if shown != command.expected:
            yield "%s\n  README shows:\n    %s\n  the build prints (exit %d):\n    %s" % (
                where, "\n    ".join(command.expected), status, "\n    ".join(printed))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    readme, bin_dir, examples = sys.argv[1:]
    with open(readme, encoding="utf-8") as readme_file:
        readme_lines = readme_file.read().splitlines()
    skipped, commands = [], []
    document_blocks = list((blocks if readme.endswith(".md") else manual_page_blocks)(readme_lines))
    for language, first, lines in document_blocks:
        commands += commands_of(language, first, lines, skipped)
    if not commands and not skipped:
        sys.exit("%s: no shell block" % readme)

    with tempfile.TemporaryDirectory(prefix="readme-") as scratch:
        work = os.path.join(scratch, "examples")
        outputs = os.path.join(scratch, "outputs")
        shutil.copytree(examples, work)
        os.mkdir(outputs)
        env = dict(os.environ, PATH=os.path.abspath(bin_dir) + os.pathsep + os.environ["PATH"],
                   HOME=scratch, XDG_CONFIG_HOME=os.path.join(scratch, "config"), LC_ALL="C.UTF-8")
        subprocess.run(["bash", "-c", script_of(commands, outputs)], cwd=work, env=env, check=False)
        failures = list(failures_of(commands, outputs, readme))
    failures += json_failures(readme, document_blocks, examples)

    for line, why in skipped:
        print("skipped the block at %s:%d: %s" % (readme, line, why))
    for failure in failures:
        print("FAIL " + failure)
    print("%d commands run, %d failures, %d blocks skipped" % (len(commands), len(failures), len(skipped)))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
