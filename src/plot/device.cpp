// The device record, the table of initialisations by device kind, the
// conversions to dots and the tone curve.
#include "device_list.h"
#include "devices/devices.h"
#include "plot_core.h"

plot_device_t plot_device;
int plot_width = 1050;
int plot_height = 800;

namespace {

using device_init = void (*)();

// Indexed by device kind (run_settings.device_kind).
constexpr device_init device_inits[] = {
#define MIRANO_KIND_INIT(kind) kind##_init,
    MIRANO_DEVICE_KINDS(MIRANO_KIND_INIT)
#undef MIRANO_KIND_INIT
#ifdef MIRANO_SKELETON_DEVICE
        skeleton_init,  // HACKING.md's skeleton, in the test build of this table only
#endif
};
constexpr int device_init_count = sizeof device_inits / sizeof device_inits[0];
#ifdef MIRANO_SKELETON_DEVICE
static_assert(device_init_count == device_kind_count + 1 && device_inits[device_skeleton] == skeleton_init);
#else
static_assert(device_init_count == device_kind_count);
#endif

struct tone_curve_t {
    float c1 = 1.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;
};
tone_curve_t tone;

}  // namespace

// Runs the initialisation of kind; false for a kind outside the table.
bool init_device_kind(int kind)
{
    if (kind < 0 || kind >= device_init_count)
        return false;
    // Each device starts from the identity curve; one that prints darker or
    // lighter sets its own, so no curve outlives its device.
    tone = {};
    device_inits[kind]();
    return true;
}

int x_to_dots(double inches)
{
    return guarded_int(plot_device.xdpi * inches);
}

int y_to_dots(double inches)
{
    return guarded_int(plot_device.ydpi * inches);
}

double get_dot_size()
{
    return plot_device.dot_size;
}

double tone_curve(double x)
{
    return ((tone.c3 * x + tone.c2) * x + tone.c1) * x;
}

void set_tone_curve(float c1, float c2, float c3)
{
    tone = {c1, c2, c3};
}
