#pragma once
// The preview summary's stacked bar of the output's bit rate: one coloured part per program, ghost
// PIDs, tables and null packets, with a legend below.

#include <QString>
#include <QWidget>
#include <vector>

// One part of the output's bit rate, as the bar draws it.
struct RateShare {
  QString label;
  double bitRate = 0;
};

// The stacked bar of the output's bit rate: one coloured part per share, a
// legend below.
class PreviewRateBar : public QWidget {
 public:
  explicit PreviewRateBar(QWidget* parent);
  void setShares(std::vector<RateShare> shares);
  const std::vector<RateShare>& shares() const { return shares_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<RateShare> shares_;
};

// "38000000 bit/s"
QString Rate(double bitRate);
