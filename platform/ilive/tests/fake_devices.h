#pragma once

// A GStreamer device provider with scripted devices, for machines whose
// device monitor lists nothing (no sound server, no camera). The backend's
// real device monitor finds them like any other; each device makes its
// element from a launch description, and sink devices count the buffers
// that reach them. Each device counts its elements that are still alive and
// the times a sink of it was linked into a pipeline.

#include <gst/gst.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fake_devices {

struct Spec
{
    std::string name;        // display name
    std::string deviceClass; // "Audio/Source", "Audio/Sink", "Video/Source"
    std::string path;        // the "device.path" property
    std::string launch;      // the element, e.g. "audiotestsrc is-live=true"
};

struct State
{
    std::mutex mutex;
    std::vector<Spec> specs;
    std::map<std::string, std::shared_ptr<std::atomic<int>>> buffers; // by path, sinks only
    std::map<std::string, std::shared_ptr<std::atomic<int>>> alive;   // elements not yet finalized, by path
    std::map<std::string, std::shared_ptr<std::atomic<int>>> linked;  // times a sink's input was linked
};

inline State &state()
{
    static State instance;
    return instance;
}

// The counter under `path` in `counters` (made on first use; it lives as
// long as the process).
inline std::atomic<int> *counterOf(std::map<std::string, std::shared_ptr<std::atomic<int>>> &counters,
                                   const std::string &path)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    std::shared_ptr<std::atomic<int>> &counter = counters[path];
    if (!counter)
        counter = std::make_shared<std::atomic<int>>(0);
    return counter.get();
}

inline int countOf(std::map<std::string, std::shared_ptr<std::atomic<int>>> &counters, const std::string &path)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    auto found = counters.find(path);
    return found == counters.end() ? 0 : found->second->load();
}

struct FakeDevice
{
    GstDevice parent;
    gchar *launch;
    gchar *path;
};

struct FakeDeviceClass
{
    GstDeviceClass parent_class;
};

G_DEFINE_TYPE(FakeDevice, fake_device, GST_TYPE_DEVICE)

inline void fake_device_finalize(GObject *object)
{
    auto *self = reinterpret_cast<FakeDevice *>(object);
    g_free(self->launch);
    g_free(self->path);
    G_OBJECT_CLASS(fake_device_parent_class)->finalize(object);
}

inline void countBuffer(GstElement *, GstBuffer *, GstPad *, gpointer data)
{
    ++*static_cast<std::atomic<int> *>(data);
}

inline void countLink(GstPad *, GstPad *, gpointer data)
{
    ++*static_cast<std::atomic<int> *>(data);
}

inline GstElement *fake_device_create_element(GstDevice *device, const gchar *name)
{
    auto *self = reinterpret_cast<FakeDevice *>(device);
    GError *error = nullptr;
    GstElement *element = gst_parse_launch(self->launch, &error);
    if (error) {
        g_error_free(error);
        if (element)
            gst_object_unref(element);
        return nullptr;
    }
    if (name)
        gst_object_set_name(GST_OBJECT(element), name);
    std::atomic<int> *alive = counterOf(state().alive, self->path);
    ++*alive;
    g_object_weak_ref(
        G_OBJECT(element), [](gpointer data, GObject *) { --*static_cast<std::atomic<int> *>(data); }, alive);
    if (GstPad *input = gst_element_get_static_pad(element, "sink")) {
        g_signal_connect(input, "linked", G_CALLBACK(countLink), counterOf(state().linked, self->path));
        gst_object_unref(input);
    }
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(element), "signal-handoffs")) {
        std::atomic<int> *counter = counterOf(state().buffers, self->path);
        g_object_set(element, "signal-handoffs", TRUE, nullptr);
        g_signal_connect(element, "preroll-handoff", G_CALLBACK(countBuffer), counter);
        g_signal_connect(element, "handoff", G_CALLBACK(countBuffer), counter);
    }
    return element;
}

inline void fake_device_class_init(FakeDeviceClass *klass)
{
    G_OBJECT_CLASS(klass)->finalize = fake_device_finalize;
    GST_DEVICE_CLASS(klass)->create_element = fake_device_create_element;
}

inline void fake_device_init(FakeDevice *)
{}

struct FakeProvider
{
    GstDeviceProvider parent;
};

struct FakeProviderClass
{
    GstDeviceProviderClass parent_class;
};

G_DEFINE_TYPE(FakeProvider, fake_provider, GST_TYPE_DEVICE_PROVIDER)

inline GList *fake_provider_probe(GstDeviceProvider *)
{
    std::vector<Spec> specs;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        specs = state().specs;
    }
    GList *devices = nullptr;
    for (const Spec &spec : specs) {
        GstStructure *properties =
            gst_structure_new("fake-device", "device.path", G_TYPE_STRING, spec.path.c_str(), nullptr);
        GstCaps *caps = gst_caps_new_any();
        auto *device = static_cast<FakeDevice *>(g_object_new(fake_device_get_type(), "display-name", spec.name.c_str(),
                                                              "device-class", spec.deviceClass.c_str(), "caps", caps,
                                                              "properties", properties, nullptr));
        gst_caps_unref(caps);
        gst_structure_free(properties);
        device->launch = g_strdup(spec.launch.c_str());
        device->path = g_strdup(spec.path.c_str());
        devices = g_list_append(devices, gst_object_ref_sink(device));
    }
    return devices;
}

inline void fake_provider_class_init(FakeProviderClass *klass)
{
    GST_DEVICE_PROVIDER_CLASS(klass)->probe = fake_provider_probe;
    gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Scripted devices",
                                                  "Source/Sink/Audio/Video", "Devices scripted by a test", "tests");
}

inline void fake_provider_init(FakeProvider *)
{}

inline gboolean registerProvider(GstPlugin *plugin)
{
    return gst_device_provider_register(plugin, "lumofakedeviceprovider", GST_RANK_PRIMARY, fake_provider_get_type());
}

// Lists these devices from now on (the provider is registered on first use).
inline void install(std::vector<Spec> specs)
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    static const bool registered =
        gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "lumofakedevices", "Scripted devices",
                                   registerProvider, "1.0", "LGPL", "tests", "tests", "tests");
    (void)registered;
    std::lock_guard<std::mutex> lock(state().mutex);
    state().specs = std::move(specs);
}

// Buffers that reached the sink device with that path (the first one twice:
// prerolled and played).
inline int buffersAt(const std::string &path)
{
    return countOf(state().buffers, path);
}

// How often a sink of the device with that path was linked into a pipeline.
inline int linksTo(const std::string &path)
{
    return countOf(state().linked, path);
}

// Elements of the device with that path that are not finalized yet.
inline int elementsAliveOf(const std::string &path)
{
    return countOf(state().alive, path);
}

} // namespace fake_devices
