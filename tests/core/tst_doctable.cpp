#include "TestSupport.h"
class tst_doctable : public QObject { Q_OBJECT };
JOTWELL_TEST_MAIN(tst_doctable)
#include "tst_doctable.moc"
