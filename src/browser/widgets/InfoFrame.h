#pragma once

#include <QGroupBox>
#include <QList>

#include "browser/SelectionStats.h"

class QLabel;

namespace kw {

// The information frame frInfo with lblInfo_0..lblInfo_11 and a row for each further
// forecast, mirroring SelectionStats.
class InfoFrame : public QGroupBox {
    Q_OBJECT
public:
    explicit InfoFrame(SelectionStats& stats, QWidget* parent = nullptr);

    QLabel* lblInfo(int index) const { return labels_.at(index); }

protected:
    void changeEvent(QEvent* event) override;

private:
    void mirror();

    SelectionStats& stats_;
    QList<QLabel*> labels_;
};

}  // namespace kw
