/*
 * Carries out the dialog's commands: batch stepping between the host's images, loading the neutral
 * or last-used setting, the view tools, split mode, preferences, import, and the help and web
 * pages. The batch commands write the current map into the host for the current image, then move
 * the host on. SetSteppingImages brackets that move so that no preview pass starts and neither the
 * view nor the navigator paints meanwhile. The settings commands either hand the setting to a
 * settings tree or show it in the controls themselves and record an undo step. Every command ends
 * by refreshing the window title or restarting the redraw schedule where its result shows.
 */
#include "controls/CheckboxControl.h"
#include "core/host/IHostAdapter.h"
#include "core/parameters/MetaKeys.h"
#include "core/parameters/ParameterGetters.h"
#include "core/parameters/PreferenceKeys.h"
#include "dialog/CustomButton.h"
#include "dialog/FilterDialog.h"
#include "dialog/PreviewView.h"
#include "dialog/ThumbnailWidget.h"
#include "filter/GeneralFilter.h"
#include "filter/ProductIdentity.h"
#include "filter/SettingReader.h"
#include "gui/DesktopOpener.h"
#include "gui/UserPrompts.h"
#include "identity/ProductNames.h"
#include "preview/Preview.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QSettings>
#include <QUrl>

void FilterDialog::ApplyAndNext()
{
    // The current image keeps the map as it stands now, before the host moves on or the run
    // finishes.
    host->SetImageParameters(CurrentMap());
    // An index at or past the last image (with 3 images, index 2) finishes the run instead of
    // stepping.
    if (host->GetImageIndex() >= host->GetImageCount() - 1) {
        OnOk();
    } else {
        SetSteppingImages(true);
        const bool loaded = StepToNextImage();
        SetSteppingImages(false);
        // A loaded image needs the view and navigator reset, and a redraw as a geometry change,
        // because its size may differ from the last one.
        if (loaded) {
            previewView->ResetForNewImage();
            navigator->NewImage();
            TriggerRedraw(RedrawGeometryChanged);
        } else {
            OnOk();
        }
    }
    // Once the host stands on the last image the button's next press finishes the run. With 3
    // images, stepping from index 1 to index 2 makes 3 == 2 + 1, so the label changes. The doubled
    // ampersand shows one literal "&" in Qt button text.
    if (host->GetImageCount() == host->GetImageIndex() + 1) {
        okButton->setText(tr("Apply && Done"));
        okButton->setToolTip(tr("Apply current setting to this last image and applies the filter to all images."));
    }
}

bool FilterDialog::StepToNextImage()
{
    // The running preview pass is stopped before the image under it is replaced.
    preview->StopRendering();
    // NextImage moves on by one with every attempt and reports a failed load itself.
    for (int i = host->GetImageIndex(); i < host->GetImageCount(); ++i)
        if (host->NextImage(true))
            return true;
    // At most count minus index attempts are made (index 2 of 5 gives 3), so stepping cannot loop
    // past the end.
    return false;
}

void FilterDialog::ApplyToRest()
{
    SetSteppingImages(true);
    // Each remaining image, the current one included, gets the same map before the host moves on.
    for (int i = host->GetImageIndex(); i < host->GetImageCount(); ++i) {
        host->SetImageParameters(CurrentMap());
        preview->StopRendering();
        host->NextImage(false);
    }
    // OnOk runs while stepping is still on, so no preview pass starts for the image the host ends
    // on.
    OnOk();
    SetSteppingImages(false);
}

void FilterDialog::SetSteppingImages(bool on)
{
    steppingImages = on;
    // Updates are turned off on both widgets so the half-switched image never paints.
    previewView->setUpdatesEnabled(!on);
    navigator->setUpdatesEnabled(!on);
}

void FilterDialog::LoadNeutralSettings()
{
    // Without a factory tree there is no neutral setting to select, and nothing happens.
    if (factoryTree)
        factoryTree->SelectSettingLater(NeutralSettingCategory(), NeutralSettingName(), true, false);
}

void FilterDialog::LoadLastSettings()
{
    QSettings settings;
    settings.beginGroup(FilterDialogGroup);
    ParameterMap last;
    // The neutral values are filled in first, so the map starts from them before the stored text
    // is parsed.
    run->GetFilter()->FillNeutralSettings(&last);
    settings.beginGroup(run->GetFilter()->GetClassName());
    const QString text = settings.value(QStringLiteral("last used")).toString();
    // A filter with no stored last-used setting starts from the neutral one.
    if (text.isEmpty()) {
        LoadNeutralSettings();
        // Where the factory tree does not hold the neutral setting, nothing else would show it and
        // record it, so the dialog does both itself.
        if (!TreeThatApplies(factoryTree, NeutralSettingCategory(), NeutralSettingName()))
            TakeStartingStateItself();
    } else {
        // A text the parser cannot read empties the map: only SEmo is applied then.
        ParseSettingString(text, &last);
        bool modified = false;
        // A stored text without the modified flag counts as unmodified.
        if (last.contains(KeySEmo))
            modified = GetBoolParameter(last, KeySEmo);
        else
            last.insert(KeySEmo, false);
        run->SetParameters(last);
        // The modified flag read from the text is put back into the current map after the
        // parameters are set.
        CurrentMap().insert(KeySEmo, modified);
        ShowCurrentSettingInTree();
        // An unmodified setting that its owning tree holds is applied by that tree. In every other
        // case the undo step is recorded here, so the history still gets its starting entry.
        const bool treeRecords = !modified && TreeThatApplies(OwningTree(), GetStringParameter(CurrentMap(), KeySEca),
                                                              GetStringParameter(CurrentMap(), KeySEna));
        if (!treeRecords)
            AddStepToUndoStack();
    }
    UpdateWindowTitle();
}

SettingsTreeBase* FilterDialog::TreeThatApplies(SettingsTreeBase* tree, const QString& category,
                                                const QString& name) const
{
    return tree && tree->HasSetting(category, name) ? tree : nullptr;
}

void FilterDialog::TakeStartingStateItself()
{
    // A check box or list that takes a new value answers while the map is pushed.
    const bool modified = GetBoolParameter(CurrentMap(), KeySEmo);
    // The flag is read before the push and restored after it, so the start keeps the flag it had.
    PushParametersToControls();
    CurrentMap().insert(KeySEmo, modified);
    AddStepToUndoStack();
}

void FilterDialog::Save()
{
    // Without a user tree nothing could be saved, and the setting stays marked modified.
    if (userTree)
        onSaveCurrentSettings();
}

void FilterDialog::setHandDrag()
{
    // The two tool buttons are kept mutually exclusive by hand, one checked and the other cleared.
    zoomButton->setChecked(false);
    handButton->setChecked(true);
    previewView->useHandDrag();
}

void FilterDialog::setZoomTool()
{
    zoomButton->setChecked(true);
    handButton->setChecked(false);
    previewView->useZoomTool();
}

void FilterDialog::HandleSplitModeChange()
{
    const int index = splitModeBox->currentIndex();
    // Only modes 1 and 2 pass through as they are. Index 0, the -1 of an empty box or any other
    // index gives mode 0, no split.
    preview->setSplitMode(index == 1 || index == 2 ? index : 0);
    RestartRedrawSchedule(true);
}

void FilterDialog::ShowPreferences()
{
    if (!Offers(SettingsLibrary::Service::Preferences))
        return;
    library->RunPreferences(*run, this, userTree);
    // Image info and the new-layer box are read again after the preferences ran, because the
    // host's answers are taken afresh.
    preview->UpdateImageInfo();
    if (newLayerBox)
        newLayerBox->setEnabled(host->CanOutputToNewLayer());
    // The restart is made with the timer on, so the preview is rendered again under the new
    // preferences.
    RestartRedrawSchedule(true);
}

void FilterDialog::runUserSettingsImport()
{
    if (Offers(SettingsLibrary::Service::Import))
        library->RunSilentImport(*run, userTree);
}

void FilterDialog::Help()
{
    const QString folder = ProductFolder(GetCommonDataFolder());
    // Without a product folder an empty address is handed on, so any warning names only the
    // manual's file name.
    if (folder.isEmpty()) {
        OpenPage(QUrl(), ManualFileName());
        return;
    }
    const QString path = folder + QLatin1Char('/') + ManualFileName();
    OpenPage(QUrl::fromLocalFile(path), path);
}

void FilterDialog::OpenPage(const QUrl& address, const QString& shown)
{
    // The desktop's opener may take a missing file and only then fail where no one sees it.
    const bool there = !address.isLocalFile() || QFileInfo(address.toLocalFile()).isFile();
    if (!there || !DesktopOpener::Open(address))
        UserPrompts::Current().Warning(this, ProductName(), tr("Unable to open '%1'.").arg(shown));
}

void FilterDialog::OnHelpMenuQuillmarkHomePage()
{
    // The address passes through tr, so a translation can give another page.
    const QUrl address(tr("http://www.quillmark.example/"));
    OpenPage(address, address.toString());
}

void FilterDialog::OnHelpMenuVideoTutorials()
{
    const QUrl address(tr("http://www.quillmark.example/velarix/velarix_tutorials.aspx"));
    OpenPage(address, address.toString());
}

void FilterDialog::OnHelpMenuProductHomePage()
{
    const QUrl address(ProductHomePageUrl());
    OpenPage(address, address.toString());
}

void FilterDialog::OnHelpMenuOnlineForum()
{
    const QUrl address(tr("http://forums.quillmark.example/"));
    OpenPage(address, address.toString());
}

void FilterDialog::OnHelpMenuSupportWebPage()
{
    const QUrl address(tr("http://www.quillmark.example/support"));
    OpenPage(address, address.toString());
}

void FilterDialog::OnHelpMenuOpenNewsloftMessages()
{
    // Without a notifier the entry does nothing.
    if (notifier)
        notifier->OpenNewsloftWebPage(notifier->MessagesPageUrl());
}

void FilterDialog::OnHelpMenuAbout()
{
    if (Offers(SettingsLibrary::Service::About))
        library->RunAboutBox(this);
}

void FilterDialog::UpdateWindowTitle()
{
    const ParameterMap& current = CurrentMap();
    // The title reads "maker product | filter type", then " | category" and " | name" where they
    // are not empty, then " (modified)" while the flag is set. For example, with an empty category
    // only the name is appended.
    QString title = QStringLiteral("%1 %2 | %3")
                        .arg(ProductNames::Maker(), ProductName(), FilterTypeName(run->GetFilter()->GetFilterType()));
    for (int key : {KeySEca, KeySEna}) {
        const QString text = current.value(key).toString();
        if (!text.isEmpty())
            title += QStringLiteral(" | ") + text;
    }
    if (current.value(KeySEmo).toBool())
        title += tr(" (modified)");
    setWindowTitle(title);
}
