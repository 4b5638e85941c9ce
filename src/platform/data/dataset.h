#pragma once
// Datasets: a query with declared fields, named parameters, a current row,
// navigation and edit / insert / post / cancel, and the events the forms use.
//
// One implementation serves every form: a form declares the SQL, the fields,
// the parameters and the links, nothing more.
//
//  - Opening fails with "Campul "<name>" nu exista." when the result lacks a
//    declared field; columns that are not declared are invisible.
//  - Every operation that needs an open dataset throws "Cannot perform this
//    operation on a closed dataset" when it is closed.
//  - Refresh first ends a pending edit (a changed row is posted, an unchanged
//    edit abandoned) and keeps the current row current (found again by its
//    key, else by position).
//  - Post checks required fields ("Campul "<name>" trebuie completat."),
//    writes the row to the update table (insert or update by key, each
//    statement committed on its own) and reads the stored row back. An update
//    or a delete touches exactly one row, also when the key fields are not
//    unique in the table (then the row is the first one that has the key and
//    every other value the dataset read).
//  - No user overwrites another unseen: an update writes only while the
//    columns it changes still hold what the dataset read, a delete only while
//    the whole row does (compared NULL-safely, each value as the server wrote
//    it). Otherwise nothing is written, the edit stays, and the error says
//    that another user changed or deleted the row.
//  - Entering edit mode on a dataset without rows starts a new row.
//  - Moving to another row (also insert/append, refresh, locate) first ends a
//    pending edit, of this dataset and of its details: changed rows are
//    posted, untouched ones (a new row with only its defaults) abandoned.
//  - Before a row is posted, checked for changes (checkBrowseMode) or left,
//    the editors bound to the dataset hand over what the user typed into
//    them and they still hold (see collectTyping).
//  - Events: open runs afterOpen then afterScroll; insert/append run
//    beforeInsert, (new row, master values), onNewRecord, afterInsert,
//    afterScroll; cancelling a new row and deleting run afterScroll too;
//    first()/last() always scroll, next()/prior() only when they move; a
//    refresh scrolls only when the current row could not be found again.
//    Details are re-read before the master's afterOpen/afterScroll run.
//  - Writing a read-only field: "Campul "<name>" nu se poate modifica.";
//    editing a read-only dataset: "Setul de date este doar pentru citire si
//    nu se poate modifica.".
//  - A dataset without declared fields gets one field per column while open.
//  - One SQL statement per query, statement or function call.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/data/connection.h"
#include "platform/data/params.h"
#include "platform/data/types.h"

namespace vx::data {

class Dataset;

enum class DatasetState { Inactive, Browse, Edit, Insert };

// The size and flags of a declared field, named where the field is declared:
//   {.size = 15, .required = true}, {.readOnly = true}
struct FieldOptions {
    int size = 0;  // maximum characters of a text field, 0: unlimited
    bool required = false;
    bool readOnly = false;  // computed or locked: never written back
};

struct FieldDef {
    // A definition of name and type with the given options.
    static FieldDef of(const QString& name, FieldType type, const FieldOptions& options = {});

    QString name;                   // also the result column, unless column is set
    FieldType type = FieldType::String;
    int size = 0;                   // maximum characters of a text field, 0: unlimited
    bool required = false;
    bool readOnly = false;          // computed or locked: never written back
    QString column;                 // result column when it differs from name
    QString caption;                // grid caption; the name when empty
    QString displayFormat;          // "#,##0.00", "dd.mm.yyyy", ...
    bool visible = true;
};

// Raises the error of a field name that names no field (of a dataset, or a
// column of a grid over it): "Campul "<name>" nu exista.".
[[noreturn]] void raiseFieldNotFound(const QString& name);

class Field {
public:
    Field(Dataset* ds, FieldDef def, int index);

    const FieldDef& def() const { return def_; }
    const QString& name() const { return def_.name; }
    FieldType type() const { return def_.type; }
    int index() const { return index_; }
    Dataset* dataset() const { return ds_; }
    QString caption() const { return def_.caption.isEmpty() ? def_.name : def_.caption; }
    void setCaption(const QString& c) { def_.caption = c; }
    void setDisplayFormat(const QString& f) { def_.displayFormat = f; }
    void setVisible(bool v) { def_.visible = v; }
    void setRequired(bool v) { def_.required = v; }
    void setReadOnly(bool v) { def_.readOnly = v; }

    // Value in the current row (the edit buffer while editing).
    QVariant value() const;
    bool isNull() const;
    QString asString() const;       // empty for null; dates as "yyyy-MM-dd"
    int asInteger() const;          // 0 for null
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;   // naive, milliseconds
    Timestamp asTimestamp() const;  // naive, microseconds

    // Writing requires edit or insert mode ("Setul de date nu este in modificare sau adaugare.").
    // A text longer than the field's size is cut to it. The value is converted
    // to the field's type.
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    void setString(const QString& v) { setValue(v); }
    // The text whole: one longer than the field's size, or a number that a
    // Float or Numeric field cannot keep exactly (an 18-digit id), is
    // refused, with an error naming the field, and nothing is written.
    void setWholeString(const QString& v);
    // A text longer than the field holds: a text field with a size, and more characters than it.
    bool tooLong(const QString& text) const;
    void setInteger(int v) { setValue(v); }
    void setDate(const QDate& v) { setValue(v.isValid() ? QVariant(v) : QVariant()); }
    void setDateTime(const QDateTime& v);
    void setTimestamp(const Timestamp& v);
    void setBoolean(bool v) { setValue(v); }

    // Text for display, with the display format applied.
    QString displayText() const;

    // Runs after the value was changed through setValue (by code or an editor).
    std::function<void(Field&)> onChange;

private:
    Dataset* ds_;
    FieldDef def_;
    int index_;
};

// Converts a value to a field type (used for reading, writing and binding).
QVariant convertTo(FieldType type, const QVariant& v);
// Display text of a value with a format (numbers "#,##0.00", dates, ...).
QString formatValue(FieldType type, const QVariant& v, const QString& format);
// formatValue(Float, the number, format) written straight from the number's
// decimal text as the server sends it ("-12947.52") into out, which has room
// for 96 characters: its length, or -1 when the text or the format is not one
// this short way handles (formatValue then).
int formatDecimalText(QByteArrayView text, const QString& format, char* out);

class Dataset : public QObject {
    Q_OBJECT
public:
    explicit Dataset(const QString& name = {}, QObject* parent = nullptr);
    ~Dataset() override;

    // ---- design ----
    Connection* connection() const { return conn_; }
    void setConnection(Connection* c) { conn_ = c; }
    const QString& sql() const { return sql_; }
    void setSql(const QString& sql);  // re-reads the parameter list, keeps values by name
    Field& addField(const FieldDef& def);
    Field& addField(const QString& name, FieldType type = FieldType::String, const FieldOptions& options = {});

    // Where posted rows are written and how a stored row is found again.
    // Without an update table the dataset is read-only.
    void setUpdateTable(const QString& table, const QStringList& keyFields);
    const QString& updateTable() const { return updateTable_; }
    const QStringList& keyFields() const { return keyFields_; }
    void setReadOnly(bool ro) { readOnly_ = ro; }
    bool isReadOnly() const { return readOnly_ || (updateTable_.isEmpty() && !isMemory()); }

    // Fetch no rows when opened (append-only use): the SQL runs with a false
    // condition so the fields are checked but nothing is read.
    void setFetchNone(bool v) { fetchNone_ = v; }

    // Opening reads; it may be run again on a fresh connection when the
    // connection is lost under it. A query that writes (a function that
    // inserts) is declared Access::Write and never runs twice.
    void setOpenAccess(Access a) { openAccess_ = a; }

    Params& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.byName(name); }

    // Master-detail: the detail re-reads whenever the master's current row
    // changes (scroll, open, refresh, post), with each param taken from the
    // named master field; a new detail row gets each detailField := master's
    // field value.
    struct MasterLink {
        QString param;        // detail's parameter
        QString masterField;  // master's field
        QString detailField;  // detail's field filled on insert; empty: none
    };
    void setMaster(Dataset* master, const std::vector<MasterLink>& links);
    Dataset* master() const { return master_; }

    // ---- state ----
    bool isActive() const { return state_ != DatasetState::Inactive; }
    DatasetState state() const { return state_; }
    bool isEditing() const { return state_ == DatasetState::Edit || state_ == DatasetState::Insert; }
    bool isModified() const { return modified_; }
    virtual bool isMemory() const { return false; }

    void open();
    void close();
    void refresh();
    // Closed: open. Open: refresh.
    void openOrRefresh();

    // ---- navigation ----
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const { return cur_; }  // 0-based; -1 when there is no row
    bool bof() const { return bof_; }
    bool eof() const { return eof_; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);  // posts a pending edit first, like every move
    bool locate(const QStringList& fields, const QVariantList& values);

    // ---- fields ----
    int fieldCount() const { return int(fields_.size()); }
    Field& fieldAt(int i) { return *fields_[i]; }
    const Field& fieldAt(int i) const { return *fields_[i]; }
    Field* findField(const QString& name);
    const Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name);  // throws "Field '<name>' not found"
    const Field& fieldByName(const QString& name) const;
    Field& operator[](const QString& name) { return fieldByName(name); }

    // Value of any row (for grids); the edit buffer for the row being edited.
    // Rows are read from the server's answer cell by cell, on demand.
    QVariant valueAt(int row, int field) const;
    QString displayTextAt(int row, int field) const;
    // The cell as plain text without conversion (the server's text form:
    // "t"/"f", ISO dates); cheap, for filtering many rows. Empty for null.
    QString rawTextAt(int row, int field) const;
    // The same as the server's UTF-8 bytes, without a copy, for a row read
    // from the server and not edited (empty for null); false for any other
    // row (rawTextAt then).
    bool rawBytesAt(int row, int field, QByteArrayView& bytes) const;
    // The value a row holds in memory (a memory table's row, an edited or
    // added one) without a copy; null for a row still held as the server's
    // bytes (valueAt then) or out of range. Valid until the row changes.
    const QVariant* heldValueAt(int row, int field) const;
    // valueAt for loops over many rows: the value the row holds without a
    // copy, else the one read into `scratch`.
    const QVariant& valueAt(int row, int field, QVariant& scratch) const;

    // ---- editing ----
    void edit();
    void insert();  // new row before the current one
    void append();  // new row at the end
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending edit (changed) or cancels it (unchanged).
    void checkBrowseMode();

    // Asks every editor bound to the dataset (a lookup's typed text, a grid's
    // open cell editor) to write what the user typed and it still holds into
    // the current row: typingRequested(). post(), checkBrowseMode() and every
    // move run it first; code that looks at isModified() for what the user
    // changed runs it before.
    void collectTyping();

    // Controls bound to the dataset stop following it while disabled.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return disableCount_ > 0; }

    // ---- events (bound by the forms) ----
    std::function<void(Dataset&)> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void(Dataset&)> beforeInsert, afterInsert, onNewRecord;
    std::function<void(Dataset&)> beforeEdit, afterEdit, beforePost, afterPost;
    std::function<void(Dataset&)> beforeCancel, afterCancel, beforeDelete, afterDelete;
    std::function<void(Dataset&)> beforeScroll, afterScroll, afterRefresh;

signals:
    // For the grid and the bound editors; not sent while controls are disabled
    // (enableControls sends reset once).
    void reset();                     // opened, closed, refreshed: everything changed
    void rowChanged(int row);         // values of a row changed
    void rowInserted(int row);
    void rowRemoved(int row);
    void currentChanged(int row);     // the current row moved
    void stateChanged(vx::data::DatasetState state);
    void fieldChanged(int row, int field);
    // Bound editors write what they hold into the current row (collectTyping).
    void typingRequested();

protected:
    void checkActive() const;   // throws the closed-dataset error
    void checkEditing() const;  // throws when neither editing nor inserting
    virtual void doOpen();      // fills rows from the query (memory tables: empty)
    virtual void doPost();      // writes the row (memory tables: keep it)
    virtual void doDelete();

    friend class Field;
    void setFieldValue(int field, const QVariant& v);
    QVariant currentValue(int field) const;

    struct Row;
    struct Storage;
    std::unique_ptr<Storage> st_;

    Connection* conn_ = nullptr;
    QString sql_;
    Params params_;
    std::vector<std::unique_ptr<Field>> fields_;
    QString updateTable_;
    QStringList keyFields_;
    bool readOnly_ = false;
    bool fetchNone_ = false;
    Access openAccess_ = Access::Read;
    Dataset* master_ = nullptr;
    std::vector<MasterLink> links_;
    std::vector<Dataset*> details_;

    DatasetState state_ = DatasetState::Inactive;
    int cur_ = -1;
    bool bof_ = true, eof_ = true;
    bool modified_ = false;
    int disableCount_ = 0;
    bool inMasterChange_ = false;
    bool collectingTyping_ = false;

    void masterChanged();
    void notifyMove(int oldRow);

private:
    // Fields made from the columns when none was declared; dropped on close.
    bool defaultFields_ = false;
    // Columns of the update table (to leave derived fields out of writes).
    QStringList tableColumns_;
    bool tableColumnsKnown_ = false;
    // Whether the key fields are a unique key of a plain table; when they are
    // not, a write names its row by the row's physical address (see rowCondition).
    bool keyIsUnique_ = true;

    bool signalsOn() const { return disableCount_ == 0; }
    void checkWritable() const;
    void checkConnected() const;  // throws when the dataset has no connection
    QString executedSql() const;
    void applyMasterParams();
    void bindFields(Storage& st);
    void notifyDetails();
    void prepareMove();
    void setState(DatasetState s);
    // Where insert() and append() put the new row.
    enum class NewRowAt { Cursor, End };
    void startNewRow(NewRowAt at);
    // Whether a field's onChange runs for a value set: not for the master's
    // values copied into a new detail row.
    enum class OnChange { Run, Skip };
    void assignField(int field, const QVariant& v, OnChange onChange);
    QVariant cellValue(int row, int field) const;
    std::vector<QVariant> rowValues(int row) const;
    int findRow(const QStringList& fields, const QVariantList& values) const;
    int fieldIndex(const QString& name) const;
    void ensureTableColumns();
    QString writeColumn(int field) const;
    QString keyCondition(const std::vector<QVariant>& values, QVariantList& bound) const;
    // The row a write names: its key, and every column marked in `asRead`
    // still holding the value this dataset read (all columns when the key is
    // not unique).
    QString rowCondition(const std::vector<QVariant>& values, const std::vector<char>& asRead,
                         QVariantList& bound) const;
    QString sameAsReadCondition(int field, const QVariant& value, QVariantList& bound) const;
    void readBack(const Result& r);
};

// A query on a connection with its SQL, owned by `owner` (objectName: name).
// The one way the data modules and the windows make their datasets.
Dataset* query(QObject* owner, const QString& name, Connection* connection, const QString& sql);

// Closes a dataset on the way out of a scope, whatever the way.
class CloseOnExit {
public:
    explicit CloseOnExit(Dataset* ds) : ds_(ds) {}
    ~CloseOnExit() { ds_->close(); }
    CloseOnExit(const CloseOnExit&) = delete;
    CloseOnExit& operator=(const CloseOnExit&) = delete;

private:
    Dataset* ds_;
};

// Keeps the controls bound to datasets from following them for the life of a
// scope (disableControls), and lets them follow again on the way out,
// whatever the way (enableControls).
class ControlsPaused {
public:
    explicit ControlsPaused(std::vector<Dataset*> datasets) : ds_(std::move(datasets))
    {
        for (Dataset* d : ds_)
            d->disableControls();
    }
    ~ControlsPaused()
    {
        for (Dataset* d : ds_)
            d->enableControls();
    }
    ControlsPaused(const ControlsPaused&) = delete;
    ControlsPaused& operator=(const ControlsPaused&) = delete;

private:
    std::vector<Dataset*> ds_;
};

// A dataset that lives in memory: same fields, navigation and editing; open
// starts it empty, close forgets the rows.
class MemTable : public Dataset {
    Q_OBJECT
public:
    explicit MemTable(const QString& name = {}, QObject* parent = nullptr) : Dataset(name, parent) {}
    bool isMemory() const override { return true; }

protected:
    void doOpen() override;
    void doPost() override;
    void doDelete() override;
};

// A statement without a result (insert, update, ...), committed on its own.
class Statement : public QObject {
    Q_OBJECT
public:
    explicit Statement(const QString& name = {}, QObject* parent = nullptr);
    void setConnection(Connection* c) { conn_ = c; }
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }
    Params& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.byName(name); }
    qlonglong execute();  // rows affected

private:
    Connection* conn_ = nullptr;
    QString sql_;
    Params params_;
};

// One select of a database function; its text result lands in the declared
// output parameter (empty when the function returned null or no row).
class StoredFunc : public QObject {
    Q_OBJECT
public:
    explicit StoredFunc(const QString& name = {}, QObject* parent = nullptr);
    void setConnection(Connection* c) { conn_ = c; }
    void setSql(const QString& sql, const QString& outParam);
    const QString& sql() const { return sql_; }
    Params& params() { return params_; }
    Param& paramByName(const QString& name);  // inputs and the output
    void execute();
    QString outValue() const { return out_.asString(); }

private:
    Connection* conn_ = nullptr;
    QString sql_;
    Params params_;
    Param out_;
};

}  // namespace vx::data
