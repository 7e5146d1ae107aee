#include "pdf_merge.h"

// qpdf's own pointers are std::shared_ptr.
#define POINTERHOLDER_TRANSITION 4

#include <QFile>
#include <QIODevice>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace layout {

namespace {

// qpdf's output into a Qt device.
class TDevicePipeline : public Pipeline
{
public:
    explicit TDevicePipeline(QIODevice& device)
        : Pipeline("device", nullptr)
        , FDevice(device)
    {
    }
    void write(unsigned char const* data, size_t length) override
    {
        if (FDevice.write(reinterpret_cast<const char*>(data), static_cast<qint64>(length)) != static_cast<qint64>(length))
            throw std::runtime_error(FDevice.errorString().toStdString());
    }
    void finish() override {}

private:
    QIODevice& FDevice;
};

} // namespace

bool MergePdfFiles(const QStringList& parts, QIODevice& target, QString* error)
{
    try {
        QPDF merged;
        merged.emptyPDF();
        QPDFPageDocumentHelper pages(merged);
        // The parts stay open until the result is written: their objects
        // are copied from them then.
        std::vector<std::unique_ptr<QPDF>> inputs;
        for (const QString& part : parts) {
            auto input = std::make_unique<QPDF>();
            input->processFile(QFile::encodeName(part).constData());
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(*input).getAllPages())
                pages.addPage(page, false);
            if (inputs.empty()) {
                QPDFObjectHandle info = input->getTrailer().getKey("/Info");
                if (info.isDictionary())
                    merged.getTrailer().replaceKey("/Info", merged.copyForeignObject(info));
            }
            inputs.push_back(std::move(input));
        }
        TDevicePipeline pipeline(target);
        QPDFWriter writer(merged);
        writer.setOutputPipeline(&pipeline);
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.write();
        return true;
    } catch (const std::exception& failure) {
        if (error)
            *error = QString::fromLocal8Bit(failure.what());
        return false;
    }
}

} // namespace layout
