#pragma once
// The grouping box above a grid: the user drops column titles on it to group
// the rows by those columns, nested in the order dropped. It shows the group
// columns in that order, each as a button that reverses its group order and
// with a "x" that ends grouping by it; empty, it says what to do.
#include <QFrame>
#include <QStringList>

class QHBoxLayout;
class QLabel;

namespace vx::ui {

class GroupingBox : public QFrame {
    Q_OBJECT
public:
    explicit GroupingBox(QWidget* parent = nullptr);

    static QString hint();  // the text of the empty box

    // Titles of the group columns, outermost first, with their order.
    void setColumns(const QStringList& titles, const std::vector<bool>& descending);
    QStringList titles() const { return titles_; }

    // Where a dragged title is accepted from (the grid's own header).
    void setSource(QWidget* header) { source_ = header; }

signals:
    void columnDropped(int column);
    void orderToggled(int position);
    void removeRequested(int position);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool accepts(const QDropEvent* event) const;

    QHBoxLayout* lay_;
    QLabel* hint_;
    QWidget* source_ = nullptr;
    QStringList titles_;
    std::vector<QWidget*> chips_;
};

}  // namespace vx::ui
