#pragma once

#include <QString>

class InstallModel;

// The wizard's rules per state: where Next leads, the texts of the buttons and the header, and
// when Next is enabled. Texts come from the program's string table.

// The state that Next leads to from the state.
int NextState(const InstallModel& model, int state);

QString NextButtonText(int state);
QString BackButtonText(int state);
QString HeaderText(int state);
bool IsNextEnabled(const InstallModel& model, int state);

// True when this user may install: nothing elevates the installer, so only a user who may change
// the system folders can.
bool IsUserAdministrator();
