#include "installer/UninstallProcedure.h"

void UninstallProduct(const QString& productName)
{
    Q_UNUSED(productName);
}
