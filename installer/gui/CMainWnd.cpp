/*
 * Main installer window: a fixed 600 by 450 area with a header line, Back and Next buttons and one
 * page for each install state, all placed by anchor records. The buttons and the Enter key forward
 * to the state controller. It calls back through StateChanged, which swaps the texts and the
 * visible page, and quits the message loop when the state reaches End. The constructor creates the
 * widgets and views before it registers as a listener and calls Next, because the first state
 * change reads them.
 */
#include "installer/gui/CMainWnd.h"

#include "gui/UserPrompts.h"
#include "gui/WindowFit.h"
#include "identity/ProductNames.h"
#include "installer/BillOfMaterials.h"
#include "installer/InstallModel.h"
#include "installer/InstallState.h"
#include "installer/InstallStateControllerImpl.h"
#include "installer/InstallStateRules.h"
#include "installer/InstallationKeys.h"
#include "installer/InstallerStrings.h"
#include "installer/UninstallProcedure.h"
#include "installer/gui/ApplyAnchor.h"
#include "installer/gui/ErrorView.h"
#include "installer/gui/GetMessageFont.h"
#include "installer/gui/LicenseView.h"
#include "installer/gui/MessageLoop.h"
#include "installer/gui/NotAdminView.h"
#include "installer/gui/ProgressView.h"
#include "installer/gui/RegisterView.h"
#include "system/Resources.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <memory>

namespace {

constexpr int ClientWidth = 600;
constexpr int ClientHeight = 450;
constexpr int LogoSize = 128;
constexpr int HeaderFontPixels = 18;

AnchorRecord BottomRight(int right, int bottom)
{
    AnchorRecord record;
    record.right = right;
    record.bottom = bottom;
    record.anchoredRight = record.anchoredBottom = true;
    return record;
}

// Gives a null image when the resource cannot be loaded, so no logo is drawn.
QImage LoadLogo()
{
    std::unique_ptr<QBuffer> stream;
    if (LoadResourceStream(QStringLiteral("TYPE_PNG_IMAGE"), QStringLiteral("QUILLMARK_LOGO"), &stream) != 0)
        return QImage();
    return QImage::fromData(stream->data(), "PNG");
}

} // namespace

CMainWnd::CMainWnd(MessageLoop& messageLoop, InstallModel& model, InstallStateControllerImpl& stateController)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
    , messageLoop(messageLoop)
    , model(model)
    , stateController(stateController)
    , next(new QPushButton(this))
    , back(new QPushButton(this))
    , header(new QLabel(this))
{
    // The page fills x 128..600 and y 32..410 of the 600 by 450 window, leaving space for the logo
    // column and the button strip; right stays 0.
    pageAnchor.left = 128;
    pageAnchor.top = 32;
    pageAnchor.bottom = 40;
    pageAnchor.anchoredLeft = pageAnchor.anchoredTop = pageAnchor.anchoredRight = pageAnchor.anchoredBottom = true;
    // With 80 by 24 buttons, Next spans x 504..584 and Back spans x 408..488, both at y 418..442.
    nextAnchor = BottomRight(16, 8);
    backAnchor = BottomRight(112, 8);
    // The header spans x 135..593, with the height of 30 set below.
    headerAnchor = AnchorRecord::TopLeftRight(7, 135, 7);

    setWindowIcon(QIcon(QStringLiteral(":/TYPE_ICON/101")));
    setWindowTitle(ProductNames::MakerAndProduct() + QLatin1Char(' ') + LoadResourceString(StringInstallation));
    // The size is fixed and the window flags give no maximise button, so the anchors only ever run
    // at this one size.
    setFixedSize(ClientWidth, ClientHeight);
    CentreOnScreen();
    FitWindowWhenShown(*this);

    const QFont messageFont = GetMessageFont();
    next->setObjectName(QStringLiteral("next"));
    next->setFont(messageFont);
    next->resize(80, 24);
    back->setObjectName(QStringLiteral("back"));
    back->setFont(messageFont);
    back->resize(80, 24);
    QFont headerFont = messageFont;
    headerFont.setPixelSize(HeaderFontPixels);
    header->setObjectName(QStringLiteral("header"));
    header->setFont(headerFont);
    header->resize(200, 30);
    connect(next, &QPushButton::clicked, this, [this] { this->stateController.Next(this->model); });
    connect(back, &QPushButton::clicked, this, [this] { this->stateController.Back(this->model); });
    CreateShortcuts();
    CreateViews();

    model.AddListener(this);
    stateController.AddListener(this);
    // Starts the wizard; the resulting StateChanged shows the first page.
    stateController.Next(model);
}

void CMainWnd::CentreOnScreen()
{
    const QRect area = screen()->availableGeometry();
    move(area.left() + (area.width() - ClientWidth) / 2, area.top() + (area.height() - ClientHeight) / 2);
}

void CMainWnd::CreateShortcuts()
{
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Return), QKeyCombination(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &CMainWnd::OnEnter);
    connect(new QShortcut(Qt::ALT | Qt::Key_B, this), &QShortcut::activated, this, &CMainWnd::ShowBillOfMaterials);
    connect(new QShortcut(Qt::ALT | Qt::Key_U, this), &QShortcut::activated, this, &CMainWnd::ConfirmUninstall);
}

void CMainWnd::CreateViews()
{
    pages.insert(InstallState::License, new LicenseView(model, this));
    progress = new ProgressView(this, messageLoop, model);
    pages.insert(InstallState::Installing, progress);
    pages.insert(InstallState::Register, new RegisterView(this));
    pages.insert(InstallState::Failed, new ErrorView(this));
    pages.insert(InstallState::NotAllowed, new NotAdminView(this));
}

void CMainWnd::StateChanged(int oldState, int newState)
{
    // At End the loop is asked to stop, and the page, buttons and header stay as they were.
    if (newState == InstallState::End) {
        messageLoop.Quit();
        return;
    }
    if (currentPage)
        currentPage->Hide();
    back->setText(BackButtonText(newState));
    next->setText(NextButtonText(newState));
    header->setText(HeaderText(newState));
    UpdateNextButton();
    // Back is disabled while installing and when the user may not install.
    back->setEnabled(newState != InstallState::Installing && newState != InstallState::NotAllowed);

    // A state with no page leaves currentPage null, so only the header and buttons change.
    currentPage = pages.value(newState);
    if (currentPage) {
        PlaceByAnchor(pageAnchor, currentPage->GetWindow(), width(), height());
        currentPage->Show();
    }
}

void CMainWnd::UpdateNextButton()
{
    const bool enabled = IsNextEnabled(model, stateController.GetState());
    next->setEnabled(enabled);
    // The default moves to Next only when Next can be used; when Next is disabled, the default
    // stays where it was.
    if (enabled) {
        next->setDefault(true);
        back->setDefault(false);
    }
}

void CMainWnd::OnEnter()
{
    // Return and Enter fire even while Next is disabled, so the same rule is checked here.
    if (IsNextEnabled(model, stateController.GetState()))
        stateController.Next(model);
}

void CMainWnd::ShowBillOfMaterials()
{
    UserPrompts::Current().ShowBox(this, QStringLiteral("Bill of Materials"),
                                   BillOfMaterialsReport(LoadBillOfMaterials()), QMessageBox::Information,
                                   QMessageBox::Ok, QMessageBox::NoButton);
}

void CMainWnd::ConfirmUninstall()
{
    const QString caption = QStringLiteral("Uninstall");
    UserPrompts& prompts = UserPrompts::Current();
    if (prompts.ShowBox(this, caption, FormatInstallerString(StringConfirmUninstall, InstalledProduct),
                        QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::NoButton) != QMessageBox::Yes)
        return;
    const UninstallResult result = UninstallProduct(InstalledProduct);
    // Text gives nothing for Removed, so that message comes from the resources. For other
    // outcomes, exit code 0 can only mean not installed, which gets an information icon; any other
    // code gets a critical one.
    if (result.GetOutcome() == UninstallResult::Outcome::Removed)
        prompts.ShowBox(this, caption, LoadResourceString(StringUninstallCompleted), QMessageBox::Information,
                        QMessageBox::Ok, QMessageBox::NoButton);
    else
        prompts.ShowBox(this, caption, result.Text(InstalledProduct),
                        result.ExitCode() == 0 ? QMessageBox::Information : QMessageBox::Critical, QMessageBox::Ok,
                        QMessageBox::NoButton);
}

void CMainWnd::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().button());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The logo is loaded on the first paint and kept; if loading fails, it is tried again on each
    // paint.
    if (logo.isNull())
        logo = LoadLogo();
    const int w = width();
    const int h = height();
    if (!logo.isNull())
        painter.drawImage(QRect(0, h - LogoSize, LogoSize, LogoSize), logo);
    // A dark line and a light line two pixels apart form a ridge at 40 above the bottom, the same
    // distance at which pageAnchor ends the page.
    painter.setPen(QPen(palette().color(QPalette::Dark), 2));
    painter.drawLine(135, h - 40, w - 7, h - 40);
    painter.setPen(QPen(palette().color(QPalette::Light), 2));
    painter.drawLine(135, h - 38, w - 7, h - 38);
}

void CMainWnd::resizeEvent(QResizeEvent* event)
{
    const int w = width();
    const int h = height();
    // The buttons and header get their position only here, from the sizes set in the constructor.
    PlaceByAnchor(nextAnchor, next, w, h);
    PlaceByAnchor(backAnchor, back, w, h);
    PlaceByAnchor(headerAnchor, header, w, h);
    if (currentPage)
        PlaceByAnchor(pageAnchor, currentPage->GetWindow(), w, h);
}

void CMainWnd::closeEvent(QCloseEvent* event)
{
    // A close during installation cancels the installation first; the close is always accepted and
    // ends the message loop.
    if (progress->IsInstalling())
        progress->CancelInstallation();
    messageLoop.Quit();
    event->accept();
}
