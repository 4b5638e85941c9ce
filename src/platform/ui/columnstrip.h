#pragma once
// A strip of per-column cells that lines up with the columns of a table view
// (filter row above it, footers below it): each cell follows its column's
// position, width, visibility and the horizontal scrolling.
#include <vector>

#include <QPointer>
#include <QTableView>
#include <QWidget>

namespace vx::ui {

class ColumnStrip : public QWidget {
    Q_OBJECT
public:
    ColumnStrip(QTableView* view, QWidget* parent = nullptr);

    // The strip owns its cells; a new cell replaces the old one.
    void setCell(int column, QWidget* cell);
    QWidget* cell(int column) const;
    void clearCells();
    // The cell over the row indicator.
    void setLeadCell(QWidget* cell);
    QWidget* leadCell() const { return lead_; }
    // Parent for the cells.
    QWidget* area() const { return area_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

public slots:
    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTableView* view_;
    QWidget* area_;
    QPointer<QWidget> lead_;
    std::vector<QPointer<QWidget>> cells_;
};

}  // namespace vx::ui
