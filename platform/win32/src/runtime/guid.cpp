// New GUIDs from libuuid's random generator, laid out as the system's record.
#include <uuid/uuid.h>

#include "yat/platform/win32/system.hpp"

extern "C" HRESULT CoCreateGuid(GUID* guid) {
    if (guid == nullptr) return E_INVALIDARG;
    uuid_t id;
    uuid_generate_random(id);
    // The text form's first three groups are big-endian numbers; the last eight bytes go as they are.
    guid->Data1 = (DWORD{id[0]} << 24) | (DWORD{id[1]} << 16) | (DWORD{id[2]} << 8) | DWORD{id[3]};
    guid->Data2 = static_cast<WORD>((id[4] << 8) | id[5]);
    guid->Data3 = static_cast<WORD>((id[6] << 8) | id[7]);
    for (int i = 0; i < 8; ++i) guid->Data4[i] = id[8 + i];
    return S_OK;
}
