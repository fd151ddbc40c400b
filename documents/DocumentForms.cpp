/*
 * Registers the two document form classes and installs the barcode dialog and the bill-number jump
 * on the services object for later calls.
 */
#include "documents/DocumentForms.h"

#include "core/QmApplicationFx.h"
#include "core/QmFormClasses.h"
#include "core/QmServices.h"
#include "documents/BillCheckBarcodeFr.h"
#include "documents/BillCheckoutFr.h"
#include "documents/BillStockPlainFr.h"

#include <QCoreApplication>

namespace {

std::vector<TFormClass> documentForms()
{
    return {
        FormClassOf<TBillStockPlain>(),
        FormClassOf<TBillCheckout>(),
    };
}

}  // namespace

void RegisterDocumentForms(TQmServices &services)
{
    RegisterFormClasses(documentForms());
    services.CheckBarcodeDialog = BillCheckBarcodeExecute;
    // The window opened by a bill number of this kind.
    services.BillGoto = [](QObject *billEvent, const QString &billNo) {
        // An object that is no TQmBillEvent, or one without an OnBillGoto handler, gives false, so
        // the caller learns that no handler ran.
        auto *event = qobject_cast<TQmBillEvent *>(billEvent);
        if (!event || !event->OnBillGoto)
            return false;
        event->OnBillGoto(billNo);
        return true;
    };
}
