// The login page's engine loaded ahead of its use. The launcher shows its
// login picture before it starts OLE and makes the page's browser; loading
// the modules those need (OLE's and the browser's own) on a thread of their
// own while the first windows are made and the picture shows takes that
// loading off the page's road. The modules stay loaded for the process's
// life, as the browser would keep them anyway.
#pragma once

namespace page_engine_warmup {

// Starts the loading on a thread of its own. Once.
void Start();
// Waits for the loading (before the process ends, or where a module loaded
// by the thread must not be loaded twice at once).
void Settle();

}  // namespace page_engine_warmup
