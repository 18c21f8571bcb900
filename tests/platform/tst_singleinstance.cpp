#include "TestSupport.h"
class tst_singleinstance : public QObject { Q_OBJECT };
JOTWELL_TEST_MAIN(tst_singleinstance)
#include "tst_singleinstance.moc"
