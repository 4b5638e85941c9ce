#pragma once
// Tabbed pages.
//
// PageControl is a tab widget that repaints only what changed when a page's
// contents ask for a new layout. Qt's tab widget repaints itself, and so every
// widget on its pages, on each such request: a label whose text changes (a
// grid's row count while the user types into its filter) cost a repaint of
// the whole window for every keystroke. When the tabs and the page area keep
// their places, the widgets that changed repaint themselves; when they move,
// the whole control is repainted as before.
#include <QTabWidget>

namespace vx::ui {

class PageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

protected:
    bool event(QEvent* e) override;
};

}  // namespace vx::ui
