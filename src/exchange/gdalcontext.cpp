#include "gdalcontext.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <mutex>

namespace {
void CPL_STDCALL captureHandler(CPLErr level, CPLErrorNum, const char *message)
{
    auto *context = static_cast<GdalContext *>(CPLGetErrorHandlerUserData());
    if (context && message)
        GdalContext::record(context, int(level), message);
}

// Outside a context nobody asked for GDAL's messages: drop them rather than print them.
void CPL_STDCALL silentHandler(CPLErr, CPLErrorNum, const char *) {}
} // namespace

GdalContext::GdalContext()
{
    CPLPushErrorHandlerEx(captureHandler, this);
    static std::once_flag once;
    std::call_once(once, [] {
        CPLSetErrorHandler(silentHandler);
        // Our files carry everything they need; GDAL's .aux.xml side files would only be
        // left lying beside an export.
        CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
        GDALAllRegister();
    });
}

GdalContext::~GdalContext()
{
    CPLPopErrorHandler();
}

void GdalContext::record(GdalContext *context, int level, const char *message)
{
    const QString text = QString::fromUtf8(message).trimmed();
    if (level >= CE_Failure)
        context->m_failures.append(text);
    else if (level == CE_Warning)
        context->m_warnings.append(text);
}

QString GdalContext::lastFailure(const QString &fallback) const
{
    return m_failures.isEmpty() ? fallback : m_failures.last();
}

void GdalContext::clear()
{
    m_failures.clear();
    m_warnings.clear();
}
