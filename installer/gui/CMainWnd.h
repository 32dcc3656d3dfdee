#pragma once

#include "installer/IInstallModelChangedNotify.h"
#include "installer/IStateChangeNotify.h"
#include "installer/gui/AnchorRecord.h"

#include <QImage>
#include <QMap>
#include <QWidget>

class InstallModel;
class InstallStateControllerImpl;
class MessageLoop;
class ProgressView;
class QLabel;
class QPushButton;

namespace QuillmarkGui {
class ISubView;
}

// The installer's main window: a fixed 600 x 450 window with the logo column on the left, the
// header line, the page of the wizard's state and the Back and Next buttons. It follows the
// wizard's state, and answers Enter, Alt+B (the bill of materials) and Alt+U (uninstall).
class CMainWnd : public QWidget, public IStateChangeNotify, public IInstallModelChangedNotify
{
public:
    // Builds the window and its pages and moves the wizard out of its start state.
    CMainWnd(MessageLoop& messageLoop, InstallModel& model, InstallStateControllerImpl& stateController);

    void StateChanging(int oldState, int newState) override { }
    void StateChanged(int oldState, int newState) override;
    void LicenseAcceptedChanged() override { UpdateNextButton(); }
    void InstallDoneChanged() override { }

    // Asks whether to uninstall the product and does so on Yes, saying in a box how that ended.
    void ConfirmUninstall();
    // Shows the bill of materials.
    void ShowBillOfMaterials();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateViews();
    void CreateShortcuts();
    void CentreOnScreen();
    void UpdateNextButton();
    void OnEnter();

    MessageLoop& messageLoop;
    InstallModel& model;
    InstallStateControllerImpl& stateController;
    AnchorRecord pageAnchor;
    AnchorRecord nextAnchor;
    AnchorRecord backAnchor;
    AnchorRecord headerAnchor;
    QPushButton* next;
    QPushButton* back;
    QLabel* header;
    QuillmarkGui::ISubView* currentPage = nullptr;
    QImage logo;
    // The pages by state; they are children of the window.
    QMap<int, QuillmarkGui::ISubView*> pages;
    ProgressView* progress = nullptr;
};
