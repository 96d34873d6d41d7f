/*
 * Supplies the two reference captures: CaptureToolsFound asks ToolsFound for every program and
 * GStreamer element the commands use, and each command builder returns one shell line that writes
 * a transport stream to `out`. Callers run a command only after that check passes.
 */
#include "ToolCaptures.h"

#include "TestTools.h"

::testing::AssertionResult CaptureToolsFound() {
  // Every element named in the GStreamer pipeline is listed, so a missing plugin fails here by
  // name instead of as a failed capture.
  return ToolsFound({"ffmpeg", "ffprobe", "gst-launch-1.0", "mpegtsmux", "dvbsubenc", "h264parse", "mpegvideoparse",
                     "mpeg2enc", "openh264enc", "voaacenc", "aacparse", "mpegaudioparse", "taginject",
                     "twolamemp2enc", "audioconvert", "audiotestsrc", "videotestsrc", "filesink"});
}

std::string FfmpegCaptureCommand(const std::string& out) {
  // Input 3 is mapped twice, giving five streams on PIDs 0x201 to 0x303: program 7 gets H.264 and
  // AAC, and program 9 gets MPEG-2, MP2 and AC-3, each lasting three seconds.
  return ToolPath("ffmpeg") +
         " -hide_banner -loglevel error -y "
         "-f lavfi -i testsrc=size=160x120:rate=25:duration=3 -f lavfi -i sine=frequency=440:duration=3 "
         "-f lavfi -i testsrc2=size=160x120:rate=25:duration=3 -f lavfi -i sine=frequency=880:duration=3 "
         "-map 0 -map 1 -map 2 -map 3 -map 3 -c:v:0 libx264 -c:v:1 mpeg2video -b:v 300k -c:a:0 aac -c:a:1 mp2 "
         "-c:a:2 ac3 -b:a 96k -metadata:s:a:0 language=eng -metadata service_provider=Lab "
         "-streamid 0:0x201 -streamid 1:0x202 -streamid 2:0x301 -streamid 3:0x302 -streamid 4:0x303 "
         "-program program_num=7:title=Seven:st=0:st=1 -program program_num=9:title=Nine:st=2:st=3:st=4 "
         "-mpegts_pmt_start_pid 0x100 -muxrate 2000000 -f mpegts '" + out + "'";
}

std::string GstreamerCaptureCommand(const std::string& out) {
  const std::string video = " ! video/x-raw,width=176,height=144,framerate=25/1 ! ";
  // mpegtsmux takes each PID from its sink pad's number, so sink_256 and sink_257 land on 0x100
  // and 0x101 and sink_512 to sink_514 on 0x200 to 0x202; prog-map groups them into programs 10
  // and 20, and 75 video buffers at 25 fps and 3 subtitle frames at 1 fps each span three seconds.
  return ToolPath("gst-launch-1.0") +
         " -q mpegtsmux name=mux prog-map=program_map,sink_256=10,sink_257=10,sink_512=20,sink_513=20,sink_514=20 "
         "! filesink location='" + out + "' videotestsrc num-buffers=75" + video +
         "openh264enc ! h264parse ! mux.sink_256 audiotestsrc num-buffers=130 ! audioconvert ! voaacenc ! aacparse "
         "! mux.sink_257 videotestsrc num-buffers=75 pattern=ball" + video +
         "mpeg2enc format=3 ! mpegvideoparse ! mux.sink_512 audiotestsrc num-buffers=130 ! audioconvert "
         "! twolamemp2enc ! mpegaudioparse ! mux.sink_513 videotestsrc num-buffers=3 pattern=checkers-8 "
         "! video/x-raw,format=AYUV,width=720,height=576,framerate=1/1 ! dvbsubenc "
         "! taginject tags=language-code=deu ! mux.sink_514";
}
