/*
 * Keeps an ordered list of decompressor handlers behind one mutex and asks them in turn, so the
 * first that accepts a pair of headers and opens for it wins. The lock stays held while handlers
 * are asked and opened, so a handler must not call back into the same registry.
 */
#include "HXDecompressorRegistry.h"

#include "HXAvcodecDecompressor.h"
#include "HXRleDecompressor.h"
#include "HXUncompressedDecompressor.h"

HXDecompressorRegistry& HXDecompressorRegistry::Default() {
    static HXDecompressorRegistry registry;
    static std::once_flag filled;
    // Concurrent first callers wait here until the handlers are added, so none gets a partly
    // filled list.
    std::call_once(filled, [] {
        registry.Add(MakeUncompressedHandler());
        registry.Add(MakeRleHandler());
        registry.Add(MakeAvcodecHandler());
    });
    return registry;
}

void HXDecompressorRegistry::Add(std::unique_ptr<HXDecompressorHandler> handler) {
    if (handler) {
        std::lock_guard guard(m_mutex);
        m_handlers.push_back(std::move(handler));
    }
}

bool HXDecompressorRegistry::CanDecompress(const MRPBITMAPINFOHEADER& from,
                                           const MRPBITMAPINFOHEADER& to) const {
    std::lock_guard guard(m_mutex);
    for (const auto& handler : m_handlers) {
        if (handler->CanDecompress(from, to)) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<HXDecompressor>
HXDecompressorRegistry::Locate(const MRPBITMAPINFOHEADER& from,
                               const MRPBITMAPINFOHEADER& to) const {
    std::lock_guard guard(m_mutex);
    for (const auto& handler : m_handlers) {
        if (handler->CanDecompress(from, to)) {
            // A handler may accept the headers and still fail to open; the search then goes on.
            if (auto decompressor = handler->Open(from, to)) {
                return decompressor;
            }
        }
    }
    return nullptr;
}
