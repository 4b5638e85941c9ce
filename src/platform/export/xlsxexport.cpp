#include "platform/export/xlsxexport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStringEncoder>

#include "platform/core/error.h"
#include "platform/core/privatefile.h"
#include "platform/data/dataset.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/detaillevel.h"
#include "platform/ui/sortgroupmodel.h"

namespace vx::exporter {

using vx::data::Dataset;
using vx::data::FieldType;
using vx::ui::DatasetModel;

namespace {

constexpr int maxCellText = 32767;  // Excel's limit for one cell

// One column to write: where its value comes from and how it is formatted.
struct OutColumn {
    int field = -1;
    FieldType type = FieldType::String;
    QString caption;
    lxw_format* format = nullptr;
    double width = 0;
};

// Written as text: the text the grid shows.
bool isText(FieldType t) { return t == FieldType::String || t == FieldType::Memo || t == FieldType::Bytes; }

// More rows than a worksheet holds: nothing is written.
vx::Error tooManyRows(qsizetype rows)
{
    return vx::Error(QStringLiteral("Grila are %1 randuri, mai multe decat incap intr-o foaie Excel (%2); "
                                    "fisierul nu a fost scris.")
                         .arg(rows)
                         .arg(LXW_ROW_MAX));
}

// The workbook is written to a new file beside the target and renamed over
// it only when complete: a failed export leaves the file that was there as it
// was, and no part of the new one.
class Writer {
public:
    Writer(const QString& fileName) : fileName_(fileName)
    {
        ignoreFileSizeSignal();
        createTemporary();
        lxw_workbook_options opt{};
        // Rows are written in order: each row goes to disk when the next starts.
        opt.constant_memory = LXW_TRUE;
        wb_ = workbook_new_opt(temporary_.constData(), &opt);
        if (!wb_) fail(LXW_ERROR_CREATING_XLSX_FILE, errno);
        ws_ = workbook_add_worksheet(wb_, nullptr);
        if (!ws_) throw vx::Error(QStringLiteral("Nu se poate scrie fisierul %1: fara fisier de lucru").arg(fileName));
        bold_ = workbook_add_format(wb_);
        format_set_bold(bold_);
        format_set_bg_color(bold_, 0xD9E1F2);
        detailTitle_ = workbook_add_format(wb_);
        format_set_bold(detailTitle_);
        format_set_italic(detailTitle_);
        format_set_bg_color(detailTitle_, 0xF2E6CE);
        worksheet_outline_settings(ws_, LXW_TRUE, LXW_FALSE, LXW_FALSE, LXW_FALSE);
    }
    ~Writer()
    {
        // Only after a failure: nothing is written, a file already there stays as it was.
        if (wb_) lxw_workbook_free(wb_);
        if (!temporary_.isEmpty()) ::unlink(temporary_.constData());
    }

    void close()
    {
        lxw_workbook* wb = wb_;
        wb_ = nullptr;
        errno = 0;
        const lxw_error err = workbook_close(wb);
        if (err != LXW_NO_ERROR) fail(err, errno);
        if (std::rename(temporary_.constData(), QFile::encodeName(fileName_).constData()) != 0)
            fail(LXW_NO_ERROR, errno);
        temporary_.clear();
    }

    std::vector<OutColumn> columns(const Dataset* ds, const DatasetModel& model)
    {
        std::vector<OutColumn> out;
        for (int c = 0; c < model.columnCount(); ++c) {
            const vx::ui::GridColumn& col = model.column(c);
            if (!col.options().visible || col.fieldIndex() < 0 || !ds) continue;
            OutColumn o;
            o.field = col.fieldIndex();
            o.type = col.fieldType();
            o.caption = col.caption();
            QString fmt = col.options().displayFormat;
            if (fmt.isEmpty()) fmt = ds->fieldAt(o.field).def().displayFormat;
            if (fmt.isEmpty() && o.type == FieldType::Date) fmt = QStringLiteral("dd.mm.yyyy");
            if (fmt.isEmpty() && o.type == FieldType::DateTime) fmt = QStringLiteral("dd.mm.yyyy hh:nn:ss");
            if (!fmt.isEmpty() &&
                (vx::data::isNumber(o.type) || o.type == FieldType::Date || o.type == FieldType::DateTime))
                o.format = numberFormat(excelFormat(fmt));
            o.width = std::max<double>(8, std::min<qsizetype>(60, o.caption.size() + 2));
            out.push_back(o);
        }
        return out;
    }

    void title(int firstCol, std::vector<OutColumn>& cols, lxw_format* fmt, int level)
    {
        beginRow(level);
        for (int i = 0; i < int(cols.size()); ++i)
            check(
                worksheet_write_string(ws_, row_, lxw_col_t(firstCol + i), cols[i].caption.toUtf8().constData(), fmt));
        ++row_;
    }

    void values(int firstCol, std::vector<OutColumn>& cols, const Dataset& ds, int dsRow, int level)
    {
        beginRow(level);
        for (int i = 0; i < int(cols.size()); ++i) {
            OutColumn& c = cols[i];
            const lxw_col_t col = lxw_col_t(firstCol + i);
            if (isText(c.type)) {
                text(col, c, ds, dsRow);
                continue;
            }
            QVariant read;
            const QVariant& v = ds.valueAt(dsRow, c.field, read);
            if (!v.isValid() || v.isNull()) continue;
            switch (c.type) {
                case FieldType::Integer:
                case FieldType::LargeInt:
                case FieldType::Float:
                case FieldType::Numeric:
                    check(worksheet_write_number(ws_, row_, col, v.toDouble(), c.format));
                    break;
                case FieldType::Boolean:
                    check(worksheet_write_boolean(ws_, row_, col, v.toBool(), nullptr));
                    break;
                case FieldType::Date:
                case FieldType::DateTime: {
                    const QDateTime dt = c.type == FieldType::Date ? QDateTime() : v.toDateTime();
                    const QDate d = c.type == FieldType::Date ? v.toDate() : dt.date();
                    const QTime t = c.type == FieldType::Date ? QTime(0, 0) : dt.time();
                    if (!d.isValid() || !t.isValid()) break;
                    lxw_datetime x{};
                    x.year = d.year();
                    x.month = d.month();
                    x.day = d.day();
                    x.hour = t.hour();
                    x.min = t.minute();
                    x.sec = t.second() + t.msec() / 1000.0;
                    check(worksheet_write_datetime(ws_, row_, col, &x, c.format));
                    c.width = std::max(c.width, 19.0);
                    break;
                }
                default:
                    break;
            }
        }
        ++row_;
    }

    // A group row: its caption in the first column.
    void caption(const QString& text, int level)
    {
        beginRow(level);
        check(worksheet_write_string(ws_, row_, 0, text.toUtf8().constData(), bold_));
        ++row_;
    }

    // A group footer row: the group's sums in their columns, as numbers,
    // after the caption that says which group they sum when the first column
    // holds no sum.
    void sums(const std::vector<OutColumn>& cols, const vx::ui::SortGroupModel& order, int group, int level)
    {
        beginRow(level);
        if (order.footerCaptionColumn() >= 0 && !cols.empty())
            check(worksheet_write_string(ws_, row_, 0, order.footerCaption(group).toUtf8().constData(), bold_));
        for (int i = 0; i < int(cols.size()); ++i) {
            if (const std::optional<double> v = order.groupSum(group, cols[i].field))
                check(worksheet_write_number(ws_, row_, lxw_col_t(i), *v, cols[i].format));
        }
        ++row_;
    }

    void widths(int firstCol, const std::vector<OutColumn>& cols)
    {
        for (int i = 0; i < int(cols.size()); ++i) {
            const lxw_col_t c = lxw_col_t(firstCol + i);
            widths_[c] = std::max(widths_.value(c), cols[i].width);
        }
    }

    void applyWidths()
    {
        for (auto it = widths_.cbegin(); it != widths_.cend(); ++it)
            check(worksheet_set_column(ws_, it.key(), it.key(), it.value(), nullptr));
    }

    void freezeTitle() { worksheet_freeze_panes(ws_, 1, 0); }

private:
    // A text cell: the text shown, written from the server's bytes when the
    // row still holds them, else from the value read once; either way
    // through one buffer reused for every cell.
    void text(lxw_col_t col, OutColumn& c, const Dataset& ds, int dsRow)
    {
        const vx::data::FieldDef& def = ds.fieldAt(c.field).def();
        const bool plain =
            (def.type == FieldType::String || def.type == FieldType::Memo) && def.displayFormat.isEmpty();
        QByteArrayView bytes;
        if (plain && ds.rawBytesAt(dsRow, c.field, bytes) && bytes.size() <= maxCellText) {
            if (bytes.isEmpty()) return;
            buf_.assign(bytes.data(), size_t(bytes.size()));
            write(col, c, utf16Length(bytes));
            return;
        }
        QVariant read;
        const QVariant& v = ds.valueAt(dsRow, c.field, read);
        if (!v.isValid() || v.isNull()) return;
        QString shown;
        const QString* s =
            plain && v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
        if (!s) {
            shown = vx::data::formatValue(def.type, v, def.displayFormat);
            s = &shown;
        }
        const QStringView view = QStringView(*s).left(maxCellText);
        buf_.resize(size_t(utf8_.requiredSpace(view.size())));
        buf_.resize(size_t(utf8_.appendToBuffer(buf_.data(), view) - buf_.data()));
        write(col, c, view.size());
    }

    void write(lxw_col_t col, OutColumn& c, qsizetype length)
    {
        check(worksheet_write_string(ws_, row_, col, buf_.c_str(), nullptr));
        c.width = std::max<double>(c.width, std::min<qsizetype>(60, length + 2));
    }

    // Characters as the grid counts them (UTF-16 units) of UTF-8 bytes.
    static qsizetype utf16Length(QByteArrayView bytes)
    {
        qsizetype n = 0;
        for (const char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            n += (b & 0xC0) != 0x80;  // a lead byte or ASCII
            n += b >= 0xF0;           // four bytes: a surrogate pair
        }
        return n;
    }

    lxw_format* numberFormat(const QString& f)
    {
        auto it = formats_.constFind(f);
        if (it != formats_.constEnd()) return *it;
        lxw_format* fmt = workbook_add_format(wb_);
        format_set_num_format(fmt, f.toUtf8().constData());
        formats_.insert(f, fmt);
        return fmt;
    }

    // Every row starts here: refused past the worksheet's last row, outlined
    // under its group.
    void beginRow(int level)
    {
        if (row_ >= LXW_ROW_MAX) throw tooManyRows(qsizetype(row_) + 1);
        if (level <= 0) return;
        lxw_row_col_options o{};
        o.level = uint8_t(level);
        check(worksheet_set_row_opt(ws_, row_, LXW_DEF_ROW_HEIGHT, nullptr, &o));
    }

    // Every call that can fail says why; nothing it could not write is passed over.
    void check(lxw_error err) const
    {
        if (err != LXW_NO_ERROR) fail(err, 0);
    }

    // The cause the system reported when there is one (no space, no right,
    // a read-only disk), else the library's own text.
    [[noreturn]] void fail(lxw_error err, int systemError) const
    {
        const QString cause = systemError != 0 ? fileErrorReason(systemError) : QString::fromUtf8(lxw_strerror(err));
        throw vx::Error(QStringLiteral("Nu se poate scrie fisierul %1: %2").arg(fileName_, cause));
    }

    // A new file of this export's own beside the target, with the rights a
    // file created there gets; its creation says at once when the folder
    // cannot take it.
    void createTemporary()
    {
        const QFileInfo target(fileName_);
        for (int attempt = 0;; ++attempt) {
            const QString name =
                target.dir().filePath(QStringLiteral(".%1.%2.tmp")
                                          .arg(target.fileName())
                                          .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
            const QByteArray path = QFile::encodeName(name);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                temporary_ = path;
                return;
            }
            if (errno != EEXIST || attempt >= 100) fail(LXW_ERROR_CREATING_XLSX_FILE, errno);
        }
    }

    QString fileName_;
    QByteArray temporary_;
    lxw_workbook* wb_ = nullptr;
    lxw_worksheet* ws_ = nullptr;
    lxw_format* bold_ = nullptr;
    lxw_format* detailTitle_ = nullptr;
    QHash<QString, lxw_format*> formats_;
    QHash<lxw_col_t, double> widths_;
    std::string buf_;
    QStringEncoder utf8_{QStringEncoder::Utf8};
    lxw_row_t row_ = 0;

public:
    lxw_format* bold() const { return bold_; }
    lxw_format* detailTitle() const { return detailTitle_; }
};

}  // namespace

QString xlsxFileName(const QString& chosen)
{
    // The name stays as typed: a dot in it ("declaratii 28.10.2024",
    // "raport.v2") is part of the name, not an extension to replace.
    if (chosen.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) return chosen;
    return chosen + QStringLiteral(".xlsx");
}

QString excelFormat(const QString& displayFormat)
{
    // Date masks write minutes as "n" and milliseconds as "z"; Excel writes
    // "m" after an hour and "000" after the seconds.
    QString out;
    QChar quote;
    for (qsizetype i = 0; i < displayFormat.size(); ++i) {
        const QChar c = displayFormat[i];
        if (!quote.isNull()) {
            out += c;
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('\'')) {
            quote = c;
            out += QLatin1Char('"');
            // the closing quote becomes '"' too
            qsizetype j = displayFormat.indexOf(QLatin1Char('\''), i + 1);
            if (j < 0) j = displayFormat.size();
            out += displayFormat.mid(i + 1, j - i - 1) + QLatin1Char('"');
            i = j;
            quote = QChar();
        } else if (c.toLower() == QLatin1Char('n')) {
            out += QLatin1Char('m');
        } else if (c.toLower() == QLatin1Char('z')) {
            while (i + 1 < displayFormat.size() && displayFormat[i + 1].toLower() == QLatin1Char('z')) ++i;
            out += QStringLiteral("000");
        } else {
            out += c;
        }
    }
    return out;
}

QString exportGridToXlsx(const vx::ui::DataGrid& grid, const QString& fileName, bool expandDetails)
{
    const QString target = xlsxFileName(fileName);
    const Dataset* ds = grid.dataset();
    // The rows in the order shown, every group expanded: a group's row,
    // its rows (outlined under it), its footer. With the title they must fit
    // one worksheet; the detail rows are counted while they are written.
    const vx::ui::SortGroupModel& order = *grid.rowOrder();
    std::vector<vx::ui::SortGroupModel::Entry> rows;
    if (ds && ds->isActive()) rows = order.allRows();
    if (qsizetype(rows.size()) + 1 > LXW_ROW_MAX) throw tooManyRows(qsizetype(rows.size()) + 1);
    Writer w(target);
    std::vector<OutColumn> cols = w.columns(ds, *grid.model());
    const vx::ui::DetailLevel* level = expandDetails ? grid.detailLevel() : nullptr;
    std::vector<OutColumn> detailCols;
    if (level && level->dataset()) detailCols = w.columns(level->dataset(), *level->columns());
    if (detailCols.empty()) level = nullptr;

    w.title(0, cols, w.bold(), 0);
    w.freezeTitle();
    {
        const int depth = int(order.groupColumns().size());
        for (const vx::ui::SortGroupModel::Entry& e : rows) {
            if (e.kind == vx::ui::RowKind::Group) {
                w.caption(order.groupCaption(e.index), order.groupLevel(e.index));
                continue;
            }
            if (e.kind == vx::ui::RowKind::Footer) {
                w.sums(cols, order, e.index, order.groupLevel(e.index) + 1);
                continue;
            }
            const int r = e.index;
            w.values(0, cols, *ds, r, depth);
            if (!level) continue;
            const std::vector<int> details = level->rowsFor(*ds, r);
            if (details.empty()) continue;
            w.title(1, detailCols, w.detailTitle(), depth + 1);
            for (int d : details) w.values(1, detailCols, *level->dataset(), d, depth + 1);
        }
    }
    w.widths(0, cols);
    if (level) w.widths(1, detailCols);
    w.applyWidths();
    w.close();
    return target;
}

}  // namespace vx::exporter
