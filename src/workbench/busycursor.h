#pragma once

#include <QApplication>

// The wait cursor for the life of a piece of long work, restored on every way out.
class BusyCursor final
{
    Q_DISABLE_COPY_MOVE(BusyCursor)

public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
