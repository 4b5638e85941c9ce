#pragma once
// The column titles of a grid: a click asks for a sort by the column (with
// Shift held: as a further sort column), a drag carries the column to the
// grouping box, and each sorted or grouped column shows its direction with an
// arrow (and its place among several sort columns with a number).
#include <QHeaderView>
#include <QPoint>

namespace vx::ui {

class SortGroupModel;

enum class SortClick { Replace, Add };

class GridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    void setArrangement(const SortGroupModel* model) { arrangement_ = model; }
    // Whether a title can be dragged (to a grouping box).
    void setTitleDragging(bool enabled) { dragging_ = enabled; }

    // The MIME type of a dragged column title; its data is the column's number.
    static QString mimeType();

signals:
    void titleClicked(int column, vx::ui::SortClick how);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    const SortGroupModel* arrangement_ = nullptr;
    QPoint pressAt_;
    int pressed_ = -1;  // column pressed away from a border, while the button is down
    Qt::KeyboardModifiers modifiers_;
    bool dragging_ = true;
};

}  // namespace vx::ui
