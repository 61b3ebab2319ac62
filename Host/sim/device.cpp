/*
 * Connects register models to the simulated memory map, turning accesses at absolute addresses
 * into calls with offsets from each base.
 */
#include "device.h"

#include "host_sim.h"

namespace host {

void MapDevices(const std::vector<DeviceMapping> &devices)
{
  for (const DeviceMapping &m : devices) {
    Unmap(m.base);
    // The callbacks hold this pointer, so the model must outlive its mapping.
    Device *d = m.device;
    const kvr_addr base = m.base;
    MapDevice(
        m.base, m.size, [d, base](kvr_addr a) { return d->Read(a - base); },
        [d, base](kvr_addr a, kvr_int32u v) { d->Write(a - base, v); }, m.name.c_str());
  }
}

void UnmapDevices(const std::vector<DeviceMapping> &devices)
{
  for (const DeviceMapping &m : devices) Unmap(m.base);
}

}  // namespace host
