#pragma once

#include <QUrl>

// Hands a file to the desktop's viewer. Tests put a recording one in its place, so that
// no viewer starts.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

// QDesktopServices::openUrl.
class DesktopUrlOpener final : public UrlOpener
{
public:
    bool open(const QUrl &url) override;
};
