#pragma once

class QObject;

// What a filter run needs of its modal filter dialog. The dialog library implements it; the
// filter library links no widgets.
class IFilterDialog
{
public:
    virtual ~IFilterDialog() = default;

    // Builds the controls for the filter and restores the remembered state.
    virtual void SetupDialog() = 0;
    // The object whose ForceReloadOfImages() slot the host connects to its pyramid.
    virtual QObject* ReceiverObject() = 0;
    // Runs the dialog modally: 1 when accepted, 0 when rejected.
    virtual int Exec() = 0;
};
