# Precompiled headers for the test trees. Most files of a target include the same large headers (Qt's
# widgets, GoogleTest, the JSON library, the standard library); compiled once a target, they cost each
# file a fraction of their parse. Only trees that set QR_PCH use them (scripts/test.sh's presets): the
# dev and release trees compile every file as written, so a missing #include still shows there.
option(QR_PCH "Precompile the headers most files of a target include" OFF)

set(QR_PCH_STD <algorithm> <array> <cstdint> <cstring> <filesystem> <functional> <map> <memory> <optional>
    <span> <string> <string_view> <vector>)
set(QR_PCH_QT <QApplication> <QDialog> <QGroupBox> <QLabel> <QLineEdit> <QListWidget> <QPushButton>
    <QRadioButton> <QString> <QStringList> <QTimer> <QVBoxLayout>)

# qr_precompile(target [QT] [TEST] [JSON] [CLI]): the standard headers, and Qt's widgets, GoogleTest
# (with QtTest beside Qt), the JSON library or the command-line parser when the target's files use them.
function(qr_precompile target)
  if(NOT QR_PCH)
    return()
  endif()
  cmake_parse_arguments(P "QT;TEST;JSON;CLI" "" "" ${ARGN})
  set(headers ${QR_PCH_STD})
  if(P_TEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(P_QT)
    list(APPEND headers ${QR_PCH_QT})
    if(P_TEST)
      list(APPEND headers <QTest>)
    endif()
  endif()
  if(P_JSON)
    list(APPEND headers <nlohmann/json.hpp>)
  endif()
  if(P_CLI)
    list(APPEND headers <CLI/CLI.hpp>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
