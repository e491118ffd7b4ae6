/*
 * Checks computeExtent on a SurveyGrid: an empty grid gives {128, 0, 128, 0}, minimums above
 * maximums, and only cells with readings above zero widen it, position 128 included, with the H
 * bounds first and then the V bounds.
 */
#include "surveygrid.h"
#include "testenv.h"

#include <QTest>

class tst_SurveyGrid : public QObject
{
    Q_OBJECT

private slots:
    void extentOfEmptyGridIsInverted()
    {
        SurveyGrid grid;
        QCOMPARE(computeExtent(grid), (DataExtent{128, 0, 128, 0}));
    }

    void extentCountsPositionsAbove0Including128()
    {
        SurveyGrid grid;
        grid.set(3, 7, 1.0);
        grid.set(128, 2, 5.0);
        grid.set(0, 0, -4.0); // negative readings do not count
        QCOMPARE(computeExtent(grid), (DataExtent{2, 7, 3, 128}));
    }
};

QUORVANE_TEST_MAIN_CORE(tst_SurveyGrid)
#include "tst_surveygrid.moc"
