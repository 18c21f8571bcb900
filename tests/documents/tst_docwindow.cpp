#include "TestSupport.h"
class tst_docwindow : public QObject { Q_OBJECT };
JOTWELL_TEST_MAIN(tst_docwindow)
#include "tst_docwindow.moc"
