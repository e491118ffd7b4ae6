/*
 * A test double for DownloadHost. It appends the name of each routine a download calls to calls,
 * in order, so a test can compare the exact sequence. It holds the status text, ready ticks, label
 * caption and save result, which the test can preset and read back. It also owns a zoom window
 * with real sliders, a button and a list, so code that reads or changes those controls works on
 * actual widgets. reportItems reads the list back once the download has run.
 */
#pragma once

#include "downloadhost.h"
#include "global.h"
#include "sessionstate.h"

#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QWidget>

#include <functional>

// Stands in for the main window and the zoom window: records the routines a download
// calls, holds the status panel and the tick count, and has real zoom controls.
class FakeDownloadHost final : public DownloadHost
{
public:
    FakeDownloadHost()
    {
        // Sliders are parented to zoomWindow, so they are freed with it. Each starts at the given
        // range and value.
        auto slider = [this](int min, int max, int value) {
            auto *s = new QSlider(&zoomWindow);
            s->setRange(min, max);
            s->setValue(value);
            return s;
        };
        zoom.Slider1 = slider(1, 20, 7);
        zoom.Slider2 = slider(30, 72, 51);
        zoom.Slider3 = slider(10, 52, 40);
        zoom.Slider4 = slider(0, 250, 100);
        zoom.Zoomer = slider(1, 10, 2);
        zoom.Sync = new QPushButton(QStringLiteral("Sync ?"), &zoomWindow);
        zoom.List1 = new QListWidget(&zoomWindow);
        // The list starts with one item; reportItems returns it unless the download changes the
        // list.
        zoom.List1->addItem(QStringLiteral("from the last download"));
        main.resize(200, 100);
    }

    QWidget *mainWindow() override { return &main; }
    void startScanTimer() override
    {
        calls << QStringLiteral("startScanTimer");
        timerRunning = true;
    }
    void stopScanTimer() override
    {
        calls << QStringLiteral("stopScanTimer");
        timerRunning = false;
    }
    bool portEnabled() const override { return enabled; }
    QString statusText() const override { return status; }
    void setStatusText(const QString &text) override { status = text; }
    int readyTicks() const override { return ticks; }
    void setReadyTicks(int t) override { ticks = t; }
    void repaintShape1() override { calls << QStringLiteral("repaintShape1"); }
    void focusCorrection() override { calls << QStringLiteral("focusCorrection"); }
    void InputSamples() override
    {
        // Records the loading flag and the active slot's file path as they are when the call
        // happens, then runs the test's hook if one is set.
        const SessionState &s = Global::state();
        calls << QStringLiteral("InputSamples %1 %2")
                     .arg(s.loadingFromDownload)
                     .arg(s.slotFilePath[size_t(s.activeSlot)]);
        if (onInputSamples)
            onInputSamples();
    }
    // Returns saveError, which is a default-constructed AppError unless the test assigns one.
    AppError SaveDefaults() override
    {
        calls << QStringLiteral("SaveDefaults");
        return saveError;
    }
    void RefreshIt_Click() override { calls << QStringLiteral("RefreshIt_Click"); }
    void PlotIt_Click() override { calls << QStringLiteral("PlotIt_Click"); }
    void setLabel6(const QString &caption) override { label6 = caption; }
    void showErrorWindow() override
    {
        // Logs the code of the error current at the moment the window is asked for.
        calls << QStringLiteral("showErrorWindow %1").arg(Global::state().currentError.code);
    }
    ZoomDownloadControls zoomControls() override { return zoom; }

    QStringList reportItems() const
    {
        QStringList items;
        for (int i = 0; i < zoom.List1->count(); ++i)
            items << zoom.List1->item(i)->text();
        return items;
    }

    QWidget main;
    QWidget zoomWindow;
    ZoomDownloadControls zoom;
    QStringList calls;
    // Starts true, as if the scan timer were already running when the download begins.
    bool timerRunning = true;
    bool enabled = true;
    QString status = QStringLiteral("Serial Port Ready ");
    int ticks = 0;
    QString label6 = QStringLiteral("Loaded disk file = before.txt");
    AppError saveError;
    std::function<void()> onInputSamples;
};
