#include "platform/core/settings.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <memory>

namespace vx {
namespace {

std::unique_ptr<QSettings>& store()
{
    static std::unique_ptr<QSettings> s;
    if (!s)
        s = std::make_unique<QSettings>(Settings::filePath(), QSettings::IniFormat);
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
    return store()->value(key, fallback).toString();
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    store()->setValue(key, value);
    store()->sync();
}

void Settings::reload() { store().reset(); }

QString Settings::companyServer() { return value("database/companyServer", "192.168.1.10"); }
QString Settings::generalHost() { return value("database/generalHost", "quvgen.pelrox.ro"); }
int Settings::generalPort() { return value("database/generalPort", "5432").toInt(); }
QString Settings::dbUser() { return value("database/user", "quv"); }
QString Settings::dbPassword() { return value("database/password"); }

QString Settings::anafApiBaseUrl() { return value("anaf/apiBaseUrl", "https://api.anaf.ro"); }
QString Settings::anafCertBaseUrl() { return value("anaf/certBaseUrl", "https://webserviceapl.anaf.ro"); }
QString Settings::anafPublicBaseUrl() { return value("anaf/publicBaseUrl", "https://webservicesp.anaf.ro"); }
QString Settings::anafOAuthBaseUrl() { return value("anaf/oauthBaseUrl", "https://logincert.anaf.ro"); }
QString Settings::anafCaFile() { return value("anaf/caFile"); }

QString Settings::certificateFolder()
{
    QString def = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (def.isEmpty())
        def = QDir::homePath() + "/.local/share/vorbalix";
    return value("certificates/folder", def + "/certificates");
}

}  // namespace vx
