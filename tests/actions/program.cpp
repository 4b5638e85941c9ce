/*
 * Builds and drives the whole program for the tests. Program forgets any earlier modules and
 * creates them from the arguments, and its destructor deletes them in the reverse of moduleNames()
 * before forgetting them again. withModal runs a blocking open call while a 5 ms timer looks for a
 * visible modal window and acts on it once. queryRow, saveShot and lines are small helpers for the
 * database, window pictures and editor text.
 */
#include "program.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "app/dmcon.h"
#include "app/fmenuetransp.h"
#include "app/modules.h"
#include "forms/fetransp.h"
#include "platform/data/dataset.h"
#include "startup/startup.h"

namespace vx::walk {

Program::Program(const QStringList& arguments)
{
    vx::app::forgetModules();
    vx::app::createModules(arguments);
}

Program::~Program()
{
    const QStringList names = vx::app::moduleNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it) delete vx::app::module(*it);
    vx::app::forgetModules();
}

void Program::loginAndOpenWorkspace()
{
    fMenueTransp->show();
    fMenueTransp->ButtonDocETransp->click();
    QApplication::processEvents();
}

bool withModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act)
{
    bool acted = false;
    QTimer timer;
    timer.setInterval(5);
    // The timer fires inside the event loop that a modal exec() runs, which is how act reaches a
    // window before open() has returned.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && !acted && w->isVisible()) {
            acted = true;
            timer.stop();
            act(w);
        }
    });
    timer.start();
    open();
    timer.stop();
    return acted;
}

QStringList queryRow(const QString& sql, const QVariantList& params)
{
    vx::data::Dataset ds;
    ds.setConnection(dmCon->conQuv);
    ds.setSql(sql);
    // Values bind by position, and extras on either side are ignored.
    for (int i = 0; i < params.size() && i < ds.params().count(); ++i) ds.params().at(i).setValue(params.at(i));
    ds.open();
    QStringList row;
    if (!ds.isEmpty())
        for (int i = 0; i < ds.fieldCount(); ++i) row << ds.fieldAt(i).asString();
    return row;
}

QString saveShot(QWidget* window, const QString& dir, const QString& name)
{
    if (dir.isEmpty() || !window) return {};
    QDir().mkpath(dir);
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + ".png");
    window->grab().save(path);
    return path;
}

QStringList lines(const QString& text) { return text.split('\n'); }

}  // namespace vx::walk
