/*
 * Returns paths fixed at compile time; each macro must expand to a string literal.
 */
#include "support/TestPaths.h"

namespace larktest {

QString sourceDir() { return QStringLiteral(LARK_SOURCE_DIR); }
QString binaryDir() { return QStringLiteral(LARK_BINARY_DIR); }
QString serverPath() { return QStringLiteral(LARKSRV_PATH); }

}  // namespace larktest
