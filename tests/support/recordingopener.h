#pragma once

#include "urlopener.h"

#include <QList>

// Records what the program hands to the desktop's viewer instead of starting one.
class RecordingOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override
    {
        urls << url;
        return true;
    }
    QList<QUrl> urls;
};
