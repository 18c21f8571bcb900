#include "TestSupport.h"
class tst_clipgrab : public QObject { Q_OBJECT };
JOTWELL_TEST_MAIN(tst_clipgrab)
#include "tst_clipgrab.moc"
