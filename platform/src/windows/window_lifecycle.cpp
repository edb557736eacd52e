// Creating and destroying windows. WM_CREATE and WM_DESTROY reach the procedure
// synchronously, with no lock held, so that it may call any window service.
#include <vector>

#include "internal/faults.h"
#include "internal/journal.h"
#include "internal/message_queue.h"
#include "internal/presentation.h"
#include "internal/scheduler.h"
#include "windows/window_table.h"

namespace dv::windows {
namespace {

struct CreateRequest {
  HWND parent;
  const char* className;
  const char* text;
  ULONG style;
  RECTL frame;
  HWND owner;
  HWND behind;
  ULONG id;
  PFNWP procedure = nullptr;  // set: no class lookup (the dialog engine's windows)
};

bool isKnownParent(WindowTable& t, HWND parent) {
  return parent == 0 || parent == HWND_DESKTOP || parent == HWND_OBJECT ||
         findWindow(t, parent) != nullptr;
}

HWND allocateHandle(WindowTable& t) {
  while (t.nextHandle < firstWindowHandle || t.windows.count(t.nextHandle) != 0) ++t.nextHandle;
  return t.nextHandle++;
}

// 0 when the window cannot be made: unknown class or parent, a thread without a
// message queue, or an injected failure.
HWND insertWindow(const CreateRequest& request) {
  if (request.className == nullptr && request.procedure == nullptr) return 0;
  const HMQ queue = msgq::queueOfCurrentThread();
  auto& t = table();
  std::lock_guard guard(t.lock);
  PFNWP procedure = request.procedure;
  if (procedure == nullptr) {
    const auto cls = t.classes.find(request.className);
    if (cls == t.classes.end()) return 0;
    procedure = cls->second;
  }
  if (queue == 0 || !isKnownParent(t, request.parent)) return 0;
  if (faults::takeFault(Fault::windowCreate)) return 0;
  Window w;
  w.handle = allocateHandle(t);
  w.procedure = procedure;
  w.parent = request.parent;
  w.owner = request.owner;
  w.style = request.style;
  w.id = request.id;
  w.frame = request.frame;
  w.queue = queue;
  w.text = request.text != nullptr ? request.text : "";
  if (request.behind == HWND_BOTTOM) {
    t.zOrder.push_back(w.handle);
  } else {
    t.zOrder.insert(t.zOrder.begin(), w.handle);
  }
  const HWND handle = w.handle;
  t.windows.emplace(handle, std::move(w));
  return handle;
}

PFNWP procedureOf(HWND hwnd) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  const Window* w = findWindow(t, hwnd);
  return w != nullptr ? w->procedure : nullptr;
}

bool exists(HWND hwnd) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  return findWindow(t, hwnd) != nullptr;
}

// True when the procedure accepted the creation (WM_CREATE returned 0).
bool deliverCreate(HWND hwnd, PVOID controlData) {
  const PFNWP procedure = procedureOf(hwnd);
  if (procedure == nullptr) return false;
  journal::Line("WM_CREATE").field("hwnd", hwnd);
  const MRESULT refused = procedure(hwnd, WM_CREATE, controlData, nullptr);
  if (refused != nullptr) {
    destroyWindow(hwnd);
    return false;
  }
  // The procedure may have destroyed its own window.
  return exists(hwnd);
}

// Marks the window as being destroyed and returns its procedure; null when the
// window is unknown or its destruction is already under way.
PFNWP beginDestroy(HWND hwnd) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  Window* w = findWindow(t, hwnd);
  if (w == nullptr || w->destroying) return nullptr;
  w->destroying = true;
  return w->procedure;
}

std::vector<HWND> childrenOf(HWND hwnd) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  std::vector<HWND> children;
  for (const auto& [handle, w] : t.windows) {
    if (w.parent == hwnd) children.push_back(handle);
  }
  return children;
}

std::vector<HPS> freeWindow(HWND hwnd) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  std::vector<HPS> leftOver;
  if (Window* w = findWindow(t, hwnd)) leftOver = std::move(w->presentationSpaces);
  t.windows.erase(hwnd);
  removeFromZOrder(t, hwnd);
  return leftOver;
}

}  // namespace

HWND insertPlainWindow(const PlainWindow& window) {
  const CreateRequest request{window.parent, nullptr,  window.text, window.style,    window.frame,
                              window.owner,  HWND_TOP, window.id,   window.procedure};
  return insertWindow(request);
}

bool destroyWindow(HWND hwnd) {
  const PFNWP procedure = beginDestroy(hwnd);
  if (procedure == nullptr) return false;
  journal::Line("WM_DESTROY").field("hwnd", hwnd);
  procedure(hwnd, WM_DESTROY, nullptr, nullptr);
  for (const HWND child : childrenOf(hwnd)) destroyWindow(child);
  // A presentation space that the procedure did not release would otherwise draw
  // for a window that no longer exists.
  for (const HPS hps : freeWindow(hwnd)) gpi::destroyPresentationSpace(hps);
  return true;
}

}  // namespace dv::windows

using namespace dv;

BOOL WinRegisterClass(HAB, PCSZ className, PFNWP windowProc, ULONG, ULONG) {
  sched::enterCall("WinRegisterClass");
  if (className == nullptr || className[0] == '\0' || windowProc == nullptr) return FALSE;
  auto& t = windows::table();
  std::lock_guard guard(t.lock);
  t.classes[className] = windowProc;
  return TRUE;
}

HWND WinCreateWindow(HWND parent, PCSZ className, PCSZ text, ULONG style, LONG x, LONG y, LONG cx,
                     LONG cy, HWND owner, HWND behind, ULONG id, PVOID ctlData, PVOID) {
  sched::enterCall("WinCreateWindow");
  journal::Line line("WinCreateWindow");
  const windows::CreateRequest request{parent, className, text, style, RECTL{x, y, x + cx, y + cy},
                                       owner,  behind,    id};
  const HWND hwnd = windows::insertWindow(request);
  const HWND result = hwnd != 0 && windows::deliverCreate(hwnd, ctlData) ? hwnd : 0;
  line.field("hwnd", hwnd).field("result", result);
  return result;
}

BOOL WinDestroyWindow(HWND hwnd) {
  sched::enterCall("WinDestroyWindow");
  journal::Line line("WinDestroyWindow");
  const BOOL result = windows::destroyWindow(hwnd) ? TRUE : FALSE;
  line.field("hwnd", hwnd).field("result", result);
  return result;
}
