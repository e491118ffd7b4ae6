#include "gdalcapture.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

static_assert(int(CE_Warning) == GisBackend::Warning && int(CE_Failure) == GisBackend::Failure,
              "the message levels are GDAL's own");

namespace {
struct Target
{
    GisBackend::Recorder record;
    void *context;
};

void CPL_STDCALL captureHandler(CPLErr level, CPLErrorNum, const char *message)
{
    auto *target = static_cast<Target *>(CPLGetErrorHandlerUserData());
    if (target && message)
        target->record(target->context, int(level), message);
}

// Outside a capture nobody asked for GDAL's messages: drop them rather than print them.
void CPL_STDCALL silentHandler(CPLErr, CPLErrorNum, const char *) {}
} // namespace

void beginGdalCapture(GisBackend::Recorder record, void *context)
{
    CPLPushErrorHandlerEx(captureHandler, new Target{record, context});
    static std::once_flag once;
    std::call_once(once, [] {
        CPLSetErrorHandler(silentHandler);
        // Our files carry everything they need; GDAL's .aux.xml side files would only be
        // left lying beside an export.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        GDALAllRegister();
    });
}

void endGdalCapture()
{
    delete static_cast<Target *>(CPLGetErrorHandlerUserData());
    CPLPopErrorHandler();
}

GdalCapture::GdalCapture()
{
    beginGdalCapture(&GdalCapture::record, this);
}

GdalCapture::~GdalCapture()
{
    endGdalCapture();
}

void GdalCapture::record(void *capture, int level, const char *message)
{
    auto *self = static_cast<GdalCapture *>(capture);
    const QString text = QString::fromUtf8(message).trimmed();
    if (level >= CE_Failure)
        self->m_failures.append(text);
    else if (level == CE_Warning)
        self->m_warnings.append(text);
}
