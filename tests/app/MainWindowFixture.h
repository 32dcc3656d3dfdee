#pragma once

#include "app/ApplicationMain.h"
#include "app/HandOver.h"
#include "app/StandaloneHostAdapter.h"
#include "app/Velarix3MainWindow.h"
#include "tests/app/AdapterWithWindow.h"
#include "tests/app/RecordingPrompts.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/Waiting.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

inline const QString Title = "Velarix 3";

// A main window over its own adapter and hand-over whose prompts and signals are recorded in one
// sequence.
class MainWindowTest : public ::testing::Test
{
protected:
    MainWindowTest()
        : window(&adapter)
    {
        ConnectMainWindow(adapter, window);
        ConnectHandOver(handOver, window);
        for (auto [signal, name] : {std::pair {&MainWindow::filterDialogInvoked, "filterDialogInvoked"},
                                    std::pair {&MainWindow::filterDialogAccepted, "filterDialogAccepted"},
                                    std::pair {&MainWindow::filterDialogCanceled, "filterDialogCanceled"},
                                    std::pair {&MainWindow::filterDialogFailed, "filterDialogFailed"},
                                    std::pair {&MainWindow::imageLoadingFailed, "imageLoadingFailed"},
                                    std::pair {&MainWindow::imageProcessingDone, "imageProcessingDone"}}) {
            const QString event = QString("signal: ") + name;
            QObject::connect(&window, signal, [this, event] { prompts.events << event; });
        }
        // The machine enters its first state once events are processed.
        EXPECT_TRUE(velarix::test::WaitUntil([this] { return Find<QPushButton>("Cancel")->isHidden(); }));
    }

    // The progress widgets by their object names: batchLabel, batchBar, currentFileLabel, currentFileBar.
    QLabel* Label(const char* name) const { return window.findChild<QLabel*>(name); }
    QProgressBar* Bar(const char* name) const { return window.findChild<QProgressBar*>(name); }

    template <typename T>
    T* Find(const QString& text) const
    {
        for (T* widget : window.findChildren<T*>())
            if (widget->property("text").toString() == text)
                return widget;
        return nullptr;
    }

    QStringList ListedItems() const
    {
        QStringList items;
        auto* list = window.findChild<QListWidget*>();
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text();
        return items;
    }

    // The text file does not load: its suffix names no image format.
    QString UnloadableFile(const QString& name) const
    {
        const QString path = velarix::test::HomeFile(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("not an image");
        return path;
    }

    // This copy's hand-over with the files listed so far, as main starts it.
    bool StartHandOver() { return handOver.HandOverToRunningInstance(window.GetFileNames()); }

    RecordingPrompts prompts;
    StandaloneHostAdapter adapter;
    Velarix3MainWindow window;
    HandOver handOver;
};
