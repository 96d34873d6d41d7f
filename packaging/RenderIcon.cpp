// Writes the application's icon as PNG files of the hicolor theme's sizes:
//   qr_render_icon OUTDIR SIZE...   ->  OUTDIR/<SIZE>x<SIZE>/apps/qr7710-config.png
#include <QDir>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

#include "ui/Pictures.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: qr_render_icon OUTDIR SIZE...\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");  // drawing needs no display
  QGuiApplication app(argc, argv);
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int side = std::atoi(argv[i]);
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(outDir).arg(side);
    const QString file = folder + QStringLiteral("/qr7710-config.png");
    if (side <= 0 || !QDir().mkpath(folder) ||
        !ui::DrawPicture(ui::Picture::AppIcon, QSize(side, side)).save(file, "PNG")) {
      std::fprintf(stderr, "qr_render_icon: cannot write %s\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
