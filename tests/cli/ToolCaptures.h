#pragma once
// Captures made by independent multiplexers (ffmpeg, GStreamer's mpegtsmux) that the scan and the
// chain from scan to preview are checked on. Both put streams on PIDs 0x201 and 0x202, and
// GStreamer's video sits on ffmpeg's first PMT PID, so a proposal of both must move PIDs.

#include <gtest/gtest.h>

#include <string>

// Whether ffmpeg, ffprobe, gst-launch-1.0 and every element the GStreamer capture is made with were
// found when the tests were configured; a failure names what is missing and its package.
::testing::AssertionResult CaptureToolsFound();

// Two programs of three seconds: H.264 video with AAC audio in English, and MPEG-2 video with MP2
// and AC-3 audio; named, with the provider given, the PCR on each video.
std::string FfmpegCaptureCommand(const std::string& out);

// The same kinds of stream as mpegtsmux lays them out: programs 10 (H.264, AAC) and 20 (MPEG-2, MP2,
// DVB subtitles in German).
std::string GstreamerCaptureCommand(const std::string& out);
