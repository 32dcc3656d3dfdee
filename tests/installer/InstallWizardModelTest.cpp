// The wizard's state machine and install model, without widgets.
#include "installer/IInstallModelChangedNotify.h"
#include "installer/IStateChangeNotify.h"
#include "installer/InstallModel.h"
#include "installer/InstallModelController.h"
#include "installer/InstallState.h"
#include "installer/InstallStateControllerImpl.h"
#include "installer/InstallStateRules.h"
#include "installer/InstallerStrings.h"
#include "system/Resources.h"

#include "tests/filter/ScopedEnvironment.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Writes down every notification it hears, with the model's flags at that moment.
class RecordingListener : public IInstallModelChangedNotify, public IStateChangeNotify
{
public:
    // The model is held by reference, so every entry shows IsInstallDone and HasError as they are
    // at the moment of the notification, not at the end of the test.
    explicit RecordingListener(const InstallModel& model)
        : model(model)
    {
    }

    void LicenseAcceptedChanged() override { Record("licence"); }
    void InstallDoneChanged() override { Record("done"); }
    void StateChanging(int oldState, int newState) override
    {
        Record(QString("changing %1 %2").arg(oldState).arg(newState));
    }
    void StateChanged(int oldState, int newState) override
    {
        Record(QString("changed %1 %2").arg(oldState).arg(newState));
    }

    QStringList log;

private:
    // Entries read "<event> done=<0|1> error=<0|1>", with the flags printed as integers from their
    // bools.
    void Record(const QString& what)
    {
        log << QString("%1 done=%2 error=%3").arg(what).arg(model.IsInstallDone()).arg(model.HasError());
    }

    const InstallModel& model;
};

// The objects of the installer's start-up, the controller registered first, and a listener
// standing in for the window.
class InstallWizardModelTest : public ::testing::Test
{
protected:
    // The controller is added to both notifiers before the window. On any change it acts first,
    // possibly changing state or clearing flags, before the window's recorder writes anything. The
    // tests below depend on that order.
    InstallWizardModelTest()
        : modelController(model, states)
        , window(model)
    {
        SetResourceStringTable(InstallerStringTable());
        model.AddListener(&modelController);
        states.AddListener(&modelController);
        model.AddListener(&window);
        states.AddListener(&window);
    }

    // Puts the wizard into the state, with the licence accepted, and forgets what was heard.
    void GoTo(int state)
    {
        // The licence is accepted first because most targets are refused without it. An ASSERT
        // failing in this void helper ends only the helper, not the test.
        model.SetLicenseAccepted(true);
        ASSERT_EQ(ChangeState(model, states, state), state);
        window.log.clear();
    }

    InstallModel model;
    InstallStateControllerImpl states;
    InstallModelController modelController;
    RecordingListener window;
};

// Each run uses a fresh model and controller that hide the fixture's members, so no listener
// reacts. The error flag is set only after reaching the row's state, since Next from Installing
// with an error leads to Failed instead of Register.
TEST_F(InstallWizardModelTest, NextAndBackFollowTheirTables)
{
    using namespace InstallState;
    const struct
    {
        int from;
        bool error;
        int next;
        int back;
    } rows[] = {
        {License, false, Installing, End},      {Installing, false, Register, Installing},
        {Installing, true, Failed, Installing}, {Register, false, End, License},
        {Failed, true, End, License},           {NotAllowed, false, End, End},
    };
    for (const auto& row : rows) {
        for (const bool back : {false, true}) {
            InstallModel model;
            InstallStateControllerImpl states;
            model.SetLicenseAccepted(true);
            ChangeState(model, states, row.from);
            model.SetError(row.error);
            const int expected = back ? row.back : row.next;
            EXPECT_EQ(back ? states.Back(model) : states.Next(model), expected) << row.from << " back " << back;
            EXPECT_EQ(states.GetState(), expected);
        }
    }
}

// The first Next needs no licence, and Back from Start stays at Start.
TEST_F(InstallWizardModelTest, StartLeadsToTheLicenceOnlyForAUserWhoMayChangeTheSystemFolders)
{
    EXPECT_EQ(states.GetState(), InstallState::Start);
    EXPECT_EQ(states.Back(model), InstallState::Start);
    EXPECT_EQ(states.Next(model), InstallState::License);

    const QString blocker = velarix::test::HomeFile("opt-blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // With QUILLMARK_OPT_DIR below an ordinary file, that folder cannot be changed and
    // IsUserAdministrator reports false. A new controller is needed because the fixture's has
    // already left Start.
    ScopedEnvironment blocked("QUILLMARK_OPT_DIR", (blocker + "/below").toLocal8Bit());
    EXPECT_FALSE(IsUserAdministrator());
    InstallStateControllerImpl otherStates;
    EXPECT_EQ(otherStates.Next(model), InstallState::NotAllowed);
    EXPECT_EQ(HeaderText(otherStates.GetState()), "Not an Administrator");
}

TEST_F(InstallWizardModelTest, AllowRuleNeedsTheLicenceExceptForLicenceEndAndNotAllowedAndNeverAllowsStart)
{
    using namespace InstallState;
    for (const bool licence : {false, true}) {
        for (const int target : {Start, License, Installing, Register, End, Failed, NotAllowed}) {
            InstallModel model;
            InstallStateControllerImpl states;
            model.SetLicenseAccepted(licence);
            // The expected rule: Start is never a target, and without the licence only License,
            // End and NotAllowed are reached. A refused change leaves the controller at Start,
            // which ChangeState returns.
            const bool allowed =
                target != Start && (licence || target == License || target == End || target == NotAllowed);
            EXPECT_EQ(ChangeState(model, states, target), allowed ? target : Start)
                << "licence " << licence << " target " << target;
        }
    }
}

TEST_F(InstallWizardModelTest, ListenersHearOnlyRealChanges)
{
    model.SetLicenseAccepted(true);
    model.SetLicenseAccepted(true);
    // The recorder has no entry for the error flag. The repeated true, and done set to its current
    // false, produce no notification.
    model.SetError(true);
    model.SetInstallDone(false);
    EXPECT_EQ(window.log, QStringList {"licence done=0 error=0"});

    window.log.clear();
    model.SetLicenseAccepted(false);
    // From Start (0) Next reaches License (2) even without the licence. The log shows the error
    // flag cleared between changing and changed, so entering License resets it.
    EXPECT_EQ(states.Next(model), InstallState::License);
    EXPECT_EQ(ChangeState(model, states, InstallState::License), InstallState::License); // already there
    EXPECT_EQ(states.Next(model), InstallState::License);                                // refused: no licence
    EXPECT_EQ(window.log,
              (QStringList {"licence done=0 error=1", "changing 0 2 done=0 error=1", "changed 0 2 done=0 error=0"}));
}

TEST_F(InstallWizardModelTest, EndOfTheInstallationMovesOnBeforeTheWindowHearsOfIt)
{
    for (const bool error : {false, true}) {
        GoTo(InstallState::Installing);
        model.SetError(error);
        // Setting done in Installing (5 in the log) makes the controller move to Register or, with
        // the error, to Failed. This happens before the window hears "done", so the log opens with
        // the state change.
        model.SetInstallDone(true);
        const int end = error ? InstallState::Failed : InstallState::Register;
        EXPECT_EQ(states.GetState(), end);
        const QString flags = QString(" done=1 error=%1").arg(error);
        EXPECT_EQ(window.log, (QStringList {QString("changing 5 %1").arg(end) + flags,
                                            QString("changed 5 %1").arg(end) + flags, "done" + flags}));
        // Back to the licence: the controller clears both flags before the window hears the change.
        window.log.clear();
        // From Failed (9), the change is announced before the flags are cleared. From Register
        // (6), the flags are cleared first. Either way, the changed notice sees both flags clear.
        EXPECT_EQ(states.Back(model), InstallState::License);
        const QStringList heard =
            error ? QStringList {"changing 9 2 done=1 error=1", "done done=0 error=0", "changed 9 2 done=0 error=0"}
                  : QStringList {"done done=0 error=0", "changing 6 2 done=0 error=0", "changed 6 2 done=0 error=0"};
        EXPECT_EQ(window.log, heard);
        // So a second run installs again and ends by its own result.
        EXPECT_EQ(states.Next(model), InstallState::Installing);
        model.SetInstallDone(true);
        // The error was cleared on the return to License, so this run ends in Register even in the
        // error pass.
        EXPECT_EQ(states.GetState(), InstallState::Register);
    }
}

TEST_F(InstallWizardModelTest, LeavingTheRegistrationPageForgetsTheInstallation)
{
    GoTo(InstallState::Installing);
    model.SetInstallDone(true);
    window.log.clear();
    // Leaving Register (6) for End (8) clears the done flag, and the window hears that before the
    // state change.
    EXPECT_EQ(states.Next(model), InstallState::End);
    EXPECT_FALSE(model.IsInstallDone());
    EXPECT_EQ(window.log,
              (QStringList {"done done=0 error=0", "changing 6 8 done=0 error=0", "changed 6 8 done=0 error=0"}));
}

// Start and End have no texts of their own and show the defaults. Next is disabled on License
// without the licence and on Installing in both cases, since that state moves on by itself when
// done.
TEST_F(InstallWizardModelTest, RulesGiveTextsAndNextPerState)
{
    using namespace InstallState;
    const struct
    {
        int state;
        const char* header;
        const char* next;
        const char* back;
        bool nextWithoutLicence;
        bool nextWithLicence;
    } rows[] = {
        {License, "License Agreement", "Next", "Quit", false, true},
        {Installing, "Installer is Copying Files...", "Next", "Back", false, false},
        {Register, "Please Register Your Software", "Quit", "Back", true, true},
        {Failed, "Error", "Quit", "Back", true, true},
        {NotAllowed, "Not an Administrator", "Quit", "Quit", true, true},
        {Start, "Installation", "Next", "Back", true, true},
        {End, "Installation", "Next", "Back", true, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HeaderText(row.state), row.header) << row.state;
        EXPECT_EQ(NextButtonText(row.state), row.next) << row.state;
        EXPECT_EQ(BackButtonText(row.state), row.back) << row.state;
        InstallModel model;
        EXPECT_EQ(IsNextEnabled(model, row.state), row.nextWithoutLicence) << row.state;
        model.SetLicenseAccepted(true);
        EXPECT_EQ(IsNextEnabled(model, row.state), row.nextWithLicence) << row.state;
    }
}

} // namespace
