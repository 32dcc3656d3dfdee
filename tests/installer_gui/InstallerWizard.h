/*
 * Builds the installer's model, state controller, model controller, message loop and main window,
 * and makes the model controller a listener of both the model and the states. It then shows and
 * activates the window, so tests can drive it through child widgets found by object name.
 */
#pragma once

#include "installer/InstallModel.h"
#include "installer/InstallModelController.h"
#include "installer/InstallStateControllerImpl.h"
#include "installer/InstallerStrings.h"
#include "installer/gui/CMainWnd.h"
#include "installer/gui/MessageLoop.h"
#include "system/Resources.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

// The installer's objects as its program builds them, with the window shown and active.
struct InstallerWizard
{
    InstallerWizard()
    {
        SetResourceStringTable(InstallerStringTable());
        model.AddListener(&modelController);
        states.AddListener(&modelController);
        window = std::make_unique<CMainWnd>(loop, model, states);
        window->show();
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get());
    }

    template <typename Widget = QWidget>
    Widget* Find(const char* name) const
    {
        return window->findChild<Widget*>(name);
    }
    QPushButton* Next() const { return Find<QPushButton>("next"); }
    QPushButton* Back() const { return Find<QPushButton>("back"); }
    QString Header() const { return Find<QLabel>("header")->text(); }
    void AcceptLicence() const { Find<QCheckBox>("1002")->click(); }

    InstallModel model;
    InstallStateControllerImpl states;
    // Takes model and states, which must stay declared above it because members are built in
    // declaration order.
    InstallModelController modelController {model, states};
    MessageLoop loop;
    // Declared last so it is destroyed first, before the loop, model and states passed to its
    // constructor.
    std::unique_ptr<CMainWnd> window;
};
