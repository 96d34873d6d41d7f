// QR7710_TRACE: the window's whole session traced into the file it names, or a warning and no
// trace when that file cannot take one.
#include <QFile>
#include <cstdlib>

#include "MainWindowFixture.h"
#include "link/LinkTrace.h"
#include "shell/SessionTrace.h"

namespace {

// The variable set for one test and unset after it.
class TraceVariable {
 public:
  // setenv overwrites any value already set, and the destructor unsets it so later tests see no
  // variable. Copying is deleted so no second object unsets it early.
  explicit TraceVariable(const QString& value) { setenv(kSessionTraceVariable, value.toLocal8Bit().constData(), 1); }
  ~TraceVariable() { unsetenv(kSessionTraceVariable); }
  TraceVariable(const TraceVariable&) = delete;
  TraceVariable& operator=(const TraceVariable&) = delete;
};

class SessionTrace : public MainWindowTest {};

// The variable is set before the window opens. For this test's scope, ScopedLinkTrace attaches the
// trace built from the environment to the window's link, so the connect and the Send both pass
// through it.
TEST_F(SessionTrace, EveryPacketOfASendIsTracedUnderTheWindowsTitle) {
  const QString path = PathInDir("session.trace");
  const TraceVariable variable(path);
  OpenWindow();
  const ScopedLinkTrace tracing(window->Link(), TraceOfEnvironment());
  ConnectToDevice();
  ConfigureTwoPrograms("5");
  dialogs.expectMessage("Process successful!", ui::kMbInformation);
  // Send is enabled by hand before the click.
  window->bt_Send->setEnabled(true);
  window->bt_Send->click();
  EXPECT_TRUE(dialogs.allConsumed());

  const QString trace = QString::fromUtf8(FileBytes(path.toStdString()));
  // The first line of the trace holds the title and the program's name. Both directions of the
  // link appear in it.
  EXPECT_TRUE(trace.startsWith(kLinkTraceTitle)) << trace.left(80).toStdString();
  EXPECT_TRUE(trace.section('\n', 0, 0).contains("qr7710-config"));
  EXPECT_TRUE(trace.contains(" out ")) << "the load went out";
  EXPECT_TRUE(trace.contains(" in ")) << "the play-back came in";
}

// An unset or empty variable gives no trace and no message. An existing file that is no link trace
// gives a warning naming it, no trace, and is left byte for byte as it was.
TEST_F(SessionTrace, NoVariableNoTraceAndAFileThatIsNoTraceIsLeftAloneWithAWarning) {
  EXPECT_EQ(TraceOfEnvironment(), nullptr);
  {
    const TraceVariable empty("");
    EXPECT_EQ(TraceOfEnvironment(), nullptr);
  }
  EXPECT_TRUE(dialogs.messages().empty());

  const QString record = PathInDir("config.MUX");
  {
    QFile file(record);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a record, not a trace");
  }
  const TraceVariable variable(record);
  dialogs.expectMessage(record +
                            ": Cannot open the trace file. (not a link trace; it is left as it is)\n"
                            "The link is not traced.",
                        ui::kMbExclamation);
  EXPECT_EQ(TraceOfEnvironment(), nullptr);
  EXPECT_TRUE(dialogs.allConsumed());
  EXPECT_EQ(FileBytes(record.toStdString()), QByteArray("a record, not a trace"));
}

}  // namespace
