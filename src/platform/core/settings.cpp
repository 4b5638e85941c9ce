/*
 * Settings keeps one IniFile in a function-local static, created on first use from the path that
 * filePath gives at that moment. Reads are answered from the lines loaded then. Each setValue
 * edits those lines in memory and writes the whole file again. Every row is kept as written,
 * comments and blank lines included, so a save changes only the line that was set or added. reload
 * drops the cached IniFile, so the next call loads the file afresh, and the typed getters are
 * value calls with built-in defaults.
 */
#include "platform/core/settings.h"

#include <memory>
#include <optional>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "platform/core/error.h"

namespace vx {
namespace {

// The settings file: "[section]" lines and "key=value" lines, read as
// written. A value is everything after the first '=' with the blanks around
// it removed; commas, semicolons and '#' are part of it. A value in double
// quotes keeps its blanks; inside the quotes \" stands for a quote and every
// other backslash is itself, so a Windows path (\\server\share included)
// reads as written. A value never holds a line break. Lines starting with ';'
// or '#' are comments.
// A key "section/name" is the line "name=" of "[section]"; a key without a
// section lives before the first section header (or in "[General]").
class IniFile {
public:
    // A file that is missing or cannot be opened leaves no lines, so every key reads as absent
    // until a setValue writes the file.
    explicit IniFile(QString path) : path_(std::move(path)) { load(); }

    std::optional<QString> value(const QString& key) const
    {
        // The first matching key line wins; a later duplicate of the same name in the same section
        // is never read.
        const auto [section, name] = split(key);
        for (const Line& l : lines_)
            if (l.isKey && l.section == section && l.name == name)
                return l.value;
        return std::nullopt;
    }

    void setValue(const QString& key, const QString& value)
    {
        const auto [section, name] = split(key);
        const QString text = encodeName(name) + '=' + encode(value);
        // The new key goes after the section's last non-blank line, ahead of any blank lines that
        // separate it from the next section: for "[a]", "x=1", "" the index is 1 and the key is
        // inserted at 2.
        int lastOfSection = -1;
        for (int i = 0; i < int(lines_.size()); ++i) {
            Line& l = lines_[i];
            if (l.section != section)
                continue;
            if (l.isKey && l.name == name) {
                // The whole row is rebuilt from the encoded name and value, so the old spacing
                // around '=' is not kept.
                l.text = text;
                l.value = value;
                save();
                return;
            }
            if (!l.text.trimmed().isEmpty())
                lastOfSection = i;
        }
        Line added{section, name, value, text, true};
        if (section.isEmpty()) {
            // Before the first section header.
            int at = 0;
            // The keyless lines run up to the first header, blank lines before it included; a new
            // keyless key goes just before that header, or at the end when the file has none.
            while (at < int(lines_.size()) && lines_[at].section.isEmpty())
                ++at;
            lines_.insert(lines_.begin() + at, added);
        } else if (lastOfSection >= 0) {
            lines_.insert(lines_.begin() + lastOfSection + 1, added);
        } else {
            // A new section is set off from the content above it by a blank line, unless the file
            // is empty or already ends with a blank line.
            if (!lines_.empty() && !lines_.back().text.trimmed().isEmpty())
                lines_.push_back(Line{.section = section});
            lines_.push_back(Line{.section = section, .text = '[' + section + ']'});
            lines_.push_back(added);
        }
        save();
    }

private:
    // text is the row exactly as it is written back; section is the section in effect at that row,
    // which for a header row is its own section.
    struct Line {
        QString section{}, name{}, value{}, text{};
        bool isKey = false;
    };

    static std::pair<QString, QString> split(const QString& key)
    {
        // The split is at the first slash: "a/b/c" gives section "a" and name "b/c".
        const int slash = key.indexOf('/');
        if (slash < 0) return {QString(), key};
        return {key.left(slash), key.mid(slash + 1)};
    }

    // A name holds '=' (a certificate file "CN=Firma SRL.p12") written as
    // "%3D", and '%' as "%25", as other INI writers do; every other
    // character, and every other '%', is itself.
    static QString encodeName(const QString& name)
    {
        QString out = name;
        out.replace('%', QLatin1String("%25"));
        out.replace('=', QLatin1String("%3D"));
        return out;
    }

    static QString decodeName(const QString& text)
    {
        if (!text.contains('%')) return text;
        QString out;
        for (int i = 0; i < text.size(); ++i) {
            // Near the end of the text the view holds fewer than two characters and matches
            // neither code, so a trailing '%' stays itself. "%3d" is accepted in either case,
            // "%25" only as written.
            const QStringView code = QStringView(text).mid(i + 1, 2);
            if (text.at(i) == '%' && code.compare(QLatin1String("3D"), Qt::CaseInsensitive) == 0) {
                out += '=';
                i += 2;
            } else if (text.at(i) == '%' && code == QLatin1String("25")) {
                out += '%';
                i += 2;
            } else {
                out += text.at(i);
            }
        }
        return out;
    }

    static QString decode(const QString& raw)
    {
        const QString v = raw.trimmed();
        // A single '"', or a value that has a quote at only one end, is returned trimmed, without
        // unquoting.
        if (v.size() < 2 || !v.startsWith('"') || !v.endsWith('"')) return v;
        QString out;
        const QString inner = v.mid(1, v.size() - 2);
        for (int i = 0; i < inner.size(); ++i) {
            const QChar c = inner.at(i);
            const QChar next = i + 1 < inner.size() ? inner.at(i + 1) : QChar();
            // Only \" is an escape, so "\\server\share" inside quotes keeps both leading
            // backslashes.
            if (c == '\\' && next == '"') {
                out += next;
                ++i;
            } else {
                out += c;
            }
        }
        return out;
    }

    static QString encode(const QString& value)
    {
        if (value.contains('\n') || value.contains('\r'))
            throw Error(QStringLiteral("O valoare din fisierul de setari nu poate contine un rand nou"));
        // Quoting is used only when decode would otherwise change the value: " a" becomes "\"
        // a\"", which decode turns back into " a".
        const bool quote = value != value.trimmed() || value.startsWith('"');
        if (!quote)
            return value;
        QString inner = value;
        inner.replace('"', "\\\"");
        return '"' + inner + '"';
    }

    void load()
    {
        QFile f(path_);
        if (!f.open(QIODevice::ReadOnly))
            return;
        QString section;
        const QString text = QString::fromUtf8(f.readAll());
        QStringList rows = text.split('\n');
        // Without this, a file ending in a newline would gain one blank row on every save. Rows
        // ending in CR are read the same way, but save writes LF only.
        if (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        for (QString row : rows) {
            if (row.endsWith('\r'))
                row.chop(1);
            const QString t = row.trimmed();
            Line l{section, {}, {}, row, false};
            if (t.startsWith('[') && t.endsWith(']')) {
                section = t.mid(1, t.size() - 2).trimmed();
                // "[General]" shares the empty section with the keys before the first header.
                if (section == QLatin1String("General"))
                    section.clear();
                l.section = section;
            } else if (!t.isEmpty() && !t.startsWith(';') && !t.startsWith('#') && t.contains('=')) {
                // The name is cut at the first '=' of the raw row, so any '=' in a name must come
                // encoded. A line with nothing before its '=' is kept as text but is not a key.
                const int eq = row.indexOf('=');
                l.name = decodeName(row.left(eq).trimmed().replace('\\', '/'));
                l.value = decode(row.mid(eq + 1));
                l.isKey = !l.name.isEmpty();
            }
            lines_.push_back(l);
        }
    }

    void save()
    {
        // When the file cannot be opened, nothing is written and the lines in memory keep the
        // change. QSaveFile writes to a new file and puts it in place on commit.
        QDir().mkpath(QFileInfo(path_).absolutePath());
        QSaveFile f(path_);
        if (!f.open(QIODevice::WriteOnly))
            return;
        for (const Line& l : lines_)
            f.write(l.text.toUtf8() + '\n');
        f.commit();
    }

    QString path_;
    std::vector<Line> lines_;
};

std::unique_ptr<IniFile>& store()
{
    static std::unique_ptr<IniFile> s;
    // The path is read once; a later change to VORBALIX_CONFIG takes effect only after reload.
    if (!s)
        s = std::make_unique<IniFile>(Settings::filePath());
    return s;
}

}  // namespace

QString Settings::filePath()
{
    const QString env = qEnvironmentVariable("VORBALIX_CONFIG");
    if (!env.isEmpty())
        return env;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + "/.config";
    return dir + "/vorbalix/vorbalix.ini";
}

QString Settings::value(const QString& key, const QString& fallback)
{
    return store()->value(key).value_or(fallback);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    // QVariant's text form is what is stored; a number, for example, becomes its decimal text.
    store()->setValue(key, value.toString());
}

void Settings::reload() { store().reset(); }

QString Settings::companyServer() { return value("database/companyServer", "192.168.1.10"); }
QString Settings::generalHost() { return value("database/generalHost", "quvgen.pelrox.ro"); }
// A value that is not a number reads as 0.
int Settings::generalPort() { return value("database/generalPort", "5432").toInt(); }
QString Settings::dbUser() { return value("database/user", "quv"); }
QString Settings::dbPassword() { return value("database/password"); }
QString Settings::dbSslMode() { return value("database/sslMode", "prefer"); }
QString Settings::dbSslRootCert() { return value("database/sslRootCert"); }

int Settings::dbStatementTimeout()
{
    constexpr int kDefault = 60;
    // An absent key or an empty "statementTimeout=" gives 60. "0" gives 0, while "-5" or "abc"
    // logs a warning and gives 60.
    const QString text = value("database/statementTimeout");
    if (text.isEmpty())
        return kDefault;
    bool ok = false;
    const int seconds = text.toInt(&ok);
    if (ok && seconds >= 0)
        return seconds;
    qWarning("Settings: database/statementTimeout=%s is not a number of seconds; %d is used", qPrintable(text),
             kDefault);
    return kDefault;
}

QString Settings::anafApiBaseUrl() { return value("anaf/apiBaseUrl", "https://api.anaf.ro"); }
QString Settings::anafCertBaseUrl() { return value("anaf/certBaseUrl", "https://webserviceapl.anaf.ro"); }
QString Settings::anafPublicBaseUrl() { return value("anaf/publicBaseUrl", "https://webservicesp.anaf.ro"); }
QString Settings::anafOAuthBaseUrl() { return value("anaf/oauthBaseUrl", "https://logincert.anaf.ro"); }
QString Settings::anafCaFile() { return value("anaf/caFile"); }

QString Settings::certificateFolder()
{
    // The certificates folder is derived from the application data folder unless the settings name
    // one.
    QString def = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (def.isEmpty())
        def = QDir::homePath() + "/.local/share/vorbalix";
    return value("certificates/folder", def + "/certificates");
}

}  // namespace vx
