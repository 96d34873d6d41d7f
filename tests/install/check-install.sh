#!/usr/bin/env bash
# check-install.sh CHECK BUILD_DIR GUI
#   prefix   `cmake --install` into a temporary prefix lays out every file, and the installed qrmux
#            keeps its Config folder in the user's configuration folder
#   deb      cpack builds the .deb, which holds the executables, the desktop entry and the icon,
#            depends on the Qt 6 runtime, and leaves lintian nothing to say at error or warning level
#   desktop  desktop-file-validate accepts the desktop entry
set -euo pipefail

check="$1"
build="$2"
gui="$3"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

gui_on() { [[ "$gui" =~ ^(ON|On|on|1|TRUE|True|true|YES|yes)$ ]]; }

icon_sizes=(16 22 24 32 48 64 128 256)

# The width and height a PNG file's header gives, as "W H".
png_size() {
  [[ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || return 1
  od -An -tu1 -j16 -N8 "$1" | awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}

check_prefix() {
  local prefix="$scratch/prefix"
  cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || { cat "$scratch/install.log"; fail "cmake --install"; }
  local doc=share/doc/qr7710-config
  local expected=(bin/qrmux share/man/man1/qrmux.1.gz share/bash-completion/completions/qrmux
    $doc/README.md $doc/copyright $doc/changelog.gz $doc/examples/news.MUX)
  # Every file the README links is installed beside it.
  local link
  for link in $(grep -o '](docs/[^)]*)' "$(dirname "${BASH_SOURCE[0]}")/../../README.md" | tr -d '()]' | sort -u); do
    expected+=("$doc/$link")
  done
  if gui_on; then
    expected+=(bin/qr7710-config share/man/man1/qr7710-config.1.gz share/applications/qr7710-config.desktop
      share/icons/hicolor/scalable/apps/qr7710-config.svg share/mime/packages/qr7710-config.xml)
  fi
  for file in "${expected[@]}"; do
    [[ -f "$prefix/$file" ]] || fail "$file is not installed"
  done
  for exe in qrmux qr7710-config; do
    [[ ! -e "$prefix/bin/$exe" || -x "$prefix/bin/$exe" ]] || fail "bin/$exe is not executable"
  done
  if gui_on; then
    for side in "${icon_sizes[@]}"; do
      local png="$prefix/share/icons/hicolor/${side}x${side}/apps/qr7710-config.png"
      [[ "$(png_size "$png")" == "$side $side" ]] || fail "$png is no ${side}x${side} PNG"
    done
    grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/qr7710-config.svg" || fail "the scalable icon is no SVG"

    # Installed with its desktop entry, qrmux keeps its settings where Linux keeps a user's.
    local help
    help="$(env -u XDG_CONFIG_HOME HOME="$scratch/home" "$prefix/bin/qrmux" --help)"
    grep -qF "$scratch/home/.config/qr7710-config" <<<"$help" || fail "qrmux --help names no ~/.config folder: $help"
    help="$(HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/xdg" "$prefix/bin/qrmux" --help)"
    grep -qF "$scratch/xdg/qr7710-config" <<<"$help" || fail "qrmux --help ignores XDG_CONFIG_HOME: $help"
  fi

  # The manual page describes every command qrmux offers.
  local command
  for command in $("$prefix/bin/qrmux" --help | awk '/^commands:/ { listing = 1; next } listing && !NF { exit } listing { print $1 }'); do
    zgrep -q "^\.B[IR] \"$command[ \"]" "$prefix/share/man/man1/qrmux.1.gz" ||
      fail "the manual page does not describe 'qrmux $command'"
  done
  check_completion "$prefix"
  check_versions "$prefix"
  echo "installed layout ok"
}

# What bash offers after "qrmux WORD... CURRENT" with the installed completion script, one per line.
complete_words() {
  local prefix="$1"
  shift
  bash -c 'source "$1/share/bash-completion/completions/qrmux"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _qrmux; printf "%s\n" "${COMPREPLY[@]}"' _ "$prefix" "$prefix/bin/qrmux" "$@"
}

check_completion() {
  local prefix="$1" offered
  offered="$(complete_words "$prefix" "")"
  for word in image send verify ports map emulate help --version; do
    grep -qx -- "$word" <<<"$offered" || fail "bash completion does not offer '$word' for the command: $offered"
  done
  [[ "$(complete_words "$prefix" send --p | sort | tr '\n' ' ')" == "--pat-version --port " ]] ||
    fail "bash completion of 'qrmux send --p': $(complete_words "$prefix" send --p)"
  [[ "$(complete_words "$prefix" help ver)" == verify ]] || fail "bash completion of 'qrmux help ver'"
  [[ "$(complete_words "$prefix" map COM)" == *COM9* ]] || fail "bash completion of 'qrmux map COM'"
  mkdir -p "$scratch/files" && touch "$scratch/files/sample.MUX"
  [[ "$(complete_words "$prefix" show "$scratch/files/sam")" == "$scratch/files/sample.MUX" ]] ||
    fail "bash completion does not offer files to 'qrmux show'"
}

# Both executables say the build's version; the window's needs no display for it.
check_versions() {
  local prefix="$1" version
  version="$("$prefix/bin/qrmux" --version)" || fail "qrmux --version"
  [[ "$version" =~ ^qrmux\ [0-9]+\.[0-9]+ ]] || fail "qrmux --version prints '$version'"
  if gui_on; then
    local window
    window="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/qr7710-config" --version)" ||
      fail "qr7710-config --version"
    [[ "$window" == "qr7710-config ${version#qrmux }" ]] || fail "qr7710-config --version prints '$window'"
    # Help, and the refusal of what it does not know, come before any window opens.
    local help
    help="$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/qr7710-config" --help)" ||
      fail "qr7710-config --help"
    grep -q '^Usage: qr7710-config \[options\] \[file\]' <<<"$help" || fail "qr7710-config --help prints '$help'"
    local status=0 refusal
    refusal="$(QT_QPA_PLATFORM=offscreen timeout 20 "$prefix/bin/qr7710-config" --no-such-option 2>&1)" || status=$?
    [[ $status == 2 && "$refusal" == *"Unknown option 'no-such-option'"* ]] ||
      fail "qr7710-config --no-such-option exits $status: $refusal"
  fi
}

check_deb() {
  cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
  local deb
  deb="$(find "$scratch/package" -maxdepth 1 -name '*.deb' | head -n 1)"
  [[ -n "$deb" ]] || fail "cpack made no .deb"
  local contents
  contents="$(dpkg-deb --contents "$deb")"
  local expected=(./usr/bin/qrmux ./usr/share/man/man1/qrmux.1.gz ./usr/share/bash-completion/completions/qrmux
    ./usr/share/doc/qr7710-config/copyright ./usr/share/doc/qr7710-config/changelog.gz)
  if gui_on; then
    expected+=(./usr/bin/qr7710-config ./usr/share/applications/qr7710-config.desktop
      ./usr/share/icons/hicolor/scalable/apps/qr7710-config.svg
      ./usr/share/icons/hicolor/48x48/apps/qr7710-config.png)
  fi
  for file in "${expected[@]}"; do
    grep -q " $file\$" <<<"$contents" || fail "the .deb does not hold $file"
  done
  local depends
  depends="$(dpkg-deb --field "$deb" Depends)"
  grep -q 'libstdc++6' <<<"$depends" || fail "the .deb does not depend on the C++ runtime: $depends"
  if gui_on; then
    grep -q 'libqt6widgets6' <<<"$depends" || fail "the .deb does not depend on Qt 6 Widgets: $depends"
  fi
  # lintian's hardening tags are informational; a Release tree is built hardened as Debian builds
  # packages, so there they fail the check too (a Debug tree is not optimised, so not fortified).
  command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps.sh --test)"
  local findings status=0 suppressed=()
  # A sanitizer tree links at a fixed address to start its test processes faster; its package is
  # checked for what it holds, never shipped.
  grep -q '^QR_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" && suppressed=(--suppress-tags hardening-no-pie)
  findings="$(lintian --fail-on error,warning "${suppressed[@]}" "$deb" 2>&1)" || status=$?
  findings="$(grep -v 'running with root privileges' <<<"$findings" || true)"
  ((status == 0)) || fail "lintian on $(basename "$deb"):"$'\n'"$findings"
  if grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" && grep -q 'hardening-' <<<"$findings"; then
    fail "lintian on the Release $(basename "$deb"):"$'\n'"$findings"
  fi
  echo "$(basename "$deb") ok; Depends: $depends"
}

check_desktop() {
  gui_on || { echo "no window in this build"; return; }
  command -v desktop-file-validate >/dev/null || fail "desktop-file-validate is missing (scripts/install-deps.sh --test)"
  local packaging
  packaging="$(dirname "${BASH_SOURCE[0]}")/../../packaging"
  desktop-file-validate "$packaging/qr7710-config.desktop"
  # A .MUX file opened from the file manager reaches the window, whose type the MIME database learns.
  grep -qx 'Exec=qr7710-config %f' "$packaging/qr7710-config.desktop" || fail "the desktop entry takes no file"
  local type
  type="$(sed -n 's/^MimeType=\([^;]*\);$/\1/p' "$packaging/qr7710-config.desktop")"
  grep -q "<mime-type type=\"$type\">" "$packaging/qr7710-config.mime.xml" ||
    fail "the desktop entry's MIME type '$type' is not the one installed"
  echo "desktop entry ok"
}

case "$check" in
  prefix) check_prefix ;;
  deb) check_deb ;;
  desktop) check_desktop ;;
  *) fail "unknown check $check" ;;
esac
