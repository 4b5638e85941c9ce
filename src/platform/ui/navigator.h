#pragma once
// The record navigator: buttons first, prior, next, last, insert, delete,
// edit, post, cancel, refresh over a dataset, and a record-count panel
// "Inregistrarea X din Y". Each window chooses the buttons it shows.
//
// On its own the navigator moves over the dataset's rows; inside a grid it
// moves over the rows the grid shows (under its filter) through a
// NavigationTarget.
#include <array>

#include <QFlags>
#include <QPointer>
#include <QWidget>

#include "platform/data/dataset.h"

class QLabel;
class QToolButton;

namespace vx::ui {

// Rows a navigator moves over, by position (0-based).
class NavigationTarget {
public:
    virtual ~NavigationTarget() = default;
    virtual int navigationCount() const = 0;
    virtual int navigationPosition() const = 0;  // -1: the current row is not among them
    virtual void navigateTo(int position) = 0;
    // Writes text still held by a cell editor into its row; runs before
    // every button's action but cancel's.
    virtual void commitTyping() {}
    // Drops text still held by a cell editor; runs before cancel.
    virtual void discardTyping() {}
    // A cell editor holds text the user typed and has not written yet: post
    // and cancel apply to it as to an edited row.
    virtual bool holdsTyping() const { return false; }
    // False while the row the user highlighted stands for no record of its
    // own (a group row): no record is deleted in its place.
    virtual bool onRecord() const { return true; }
};

class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        First = 0x1,
        Prior = 0x2,
        Next = 0x4,
        Last = 0x8,
        Insert = 0x10,
        Delete = 0x20,
        Edit = 0x40,
        Post = 0x80,
        Cancel = 0x100,
        Refresh = 0x200,
    };
    Q_DECLARE_FLAGS(Buttons, Button)
    static constexpr Buttons MoveButtons = Buttons(First | Prior | Next | Last);
    static constexpr Buttons EditButtons = Buttons(Insert | Delete | Edit | Post | Cancel);
    static constexpr Buttons AllButtons = Buttons(MoveButtons | EditButtons | Refresh);

    explicit Navigator(QWidget* parent = nullptr);

    void setDataset(vx::data::Dataset* ds);
    vx::data::Dataset* dataset() const { return ds_; }
    void setTarget(NavigationTarget* target);  // nullptr: the dataset's own rows

    void setVisibleButtons(Buttons buttons);
    Buttons visibleButtons() const { return visible_; }
    // Disables insert, delete, edit, post and cancel (read-only grids).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // Ask before deleting (default on).
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }

    QToolButton* button(Button b) const;
    QLabel* infoPanel() const { return info_; }
    void setInfoPanelVisible(bool visible);
    QString infoText() const;

    // Runs a button's action as a click does (errors go to the error dialog).
    void trigger(Button b);

    static QString countText(int position, int count);  // "Inregistrarea X din Y"
    static const QString& deleteQuestion();             // asked before a delete

public slots:
    // Re-reads the state of the buttons and the panel.
    void refreshState();

private:
    static int indexOf(Button b);
    void act(Button b);
    int count() const;
    int position() const;

    QPointer<vx::data::Dataset> ds_;
    NavigationTarget* target_ = nullptr;
    std::array<QToolButton*, 10> buttons_{};
    QLabel* info_ = nullptr;
    Buttons visible_ = AllButtons;
    bool readOnly_ = false;
    bool confirmDelete_ = true;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Navigator::Buttons)

}  // namespace vx::ui
