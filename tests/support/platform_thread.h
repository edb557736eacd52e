// Starts a platform thread that runs a callable; the callable must outlive it.
#pragma once

#include "dormivue/dos.h"

template <class F>
TID spawn(F& body, const char* role = nullptr) {
  if (role != nullptr) DvSetNextThreadRole(role);
  const int tid = _beginthread([](void* p) { (*static_cast<F*>(p))(); }, nullptr, 32000, &body);
  return tid < 0 ? 0 : static_cast<TID>(tid);
}

inline APIRET waitFor(TID tid, ULONG option = DCWW_WAIT) {
  return DosWaitThread(&tid, option);
}
