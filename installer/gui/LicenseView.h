#pragma once

#include "installer/gui/SubViewImpl.h"

class InstallModel;

// The licence agreement page: the licence text and the box that accepts it.
class LicenseView : public QuillmarkGui::SubViewImpl
{
public:
    LicenseView(InstallModel& model, QWidget* parent);

private:
    InstallModel& model;
};
