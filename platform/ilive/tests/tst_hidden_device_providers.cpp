// A device provider that another started provider hides (as a sound server
// hides the sound cards it plays through) is neither started nor listed by the
// device lists; one whose hiding provider cannot start is both. Two scripted
// providers of their own stand for the pair, so no sound server is needed.

#include "gst_devices.h"

#include <gst/gst.h>

#include <QtTest>

#include <atomic>

namespace {

constexpr const char *kHiddenName = "lumohiddenprovider";

std::atomic<bool> g_hiderStarts{true};
std::atomic<int> g_hiddenStarts{0};

struct ListedMic
{
    GstDevice parent;
};
struct ListedMicClass
{
    GstDeviceClass parent_class;
};
G_DEFINE_TYPE(ListedMic, listed_mic, GST_TYPE_DEVICE)

void listed_mic_class_init(ListedMicClass *)
{}

void listed_mic_init(ListedMic *)
{}

GstDevice *microphone(const char *name)
{
    GstCaps *caps = gst_caps_new_any();
    auto *device = GST_DEVICE(g_object_new(listed_mic_get_type(), "display-name", name, "device-class", "Audio/Source",
                                           "caps", caps, nullptr));
    gst_caps_unref(caps);
    return device;
}

// The device a started provider listed, taken back when it stops (one per
// provider type; the list holds a reference of its own).
GstDevice *g_listed[2] = {nullptr, nullptr};

void listOne(GstDeviceProvider *provider, int which, const char *name)
{
    g_listed[which] = GST_DEVICE(gst_object_ref_sink(microphone(name)));
    gst_device_provider_device_add(provider, g_listed[which]);
}

void unlist(GstDeviceProvider *provider, int which)
{
    if (!g_listed[which])
        return;
    gst_device_provider_device_remove(provider, g_listed[which]);
    gst_object_unref(g_listed[which]);
    g_listed[which] = nullptr;
}

// Starts when told to, then hides the other provider and lists one device.
struct HidingProvider
{
    GstDeviceProvider parent;
};
struct HidingProviderClass
{
    GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(HidingProvider, hiding_provider, GST_TYPE_DEVICE_PROVIDER)

gboolean hidingStart(GstDeviceProvider *provider)
{
    if (!g_hiderStarts)
        return FALSE;
    gst_device_provider_hide_provider(provider, kHiddenName);
    listOne(provider, 0, "Hiding mic");
    return TRUE;
}

void hidingStop(GstDeviceProvider *provider)
{
    unlist(provider, 0);
    gst_device_provider_unhide_provider(provider, kHiddenName);
}

void hiding_provider_class_init(HidingProviderClass *klass)
{
    GST_DEVICE_PROVIDER_CLASS(klass)->start = hidingStart;
    GST_DEVICE_PROVIDER_CLASS(klass)->stop = hidingStop;
    gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Hiding devices", "Source/Audio",
                                                  "Hides the other scripted provider", "tests");
}

void hiding_provider_init(HidingProvider *)
{}

// Counts its starts and lists one device.
struct HiddenProvider
{
    GstDeviceProvider parent;
};
struct HiddenProviderClass
{
    GstDeviceProviderClass parent_class;
};
G_DEFINE_TYPE(HiddenProvider, hidden_provider, GST_TYPE_DEVICE_PROVIDER)

gboolean hiddenStart(GstDeviceProvider *provider)
{
    ++g_hiddenStarts;
    listOne(provider, 1, "Hidden mic");
    return TRUE;
}

void hiddenStop(GstDeviceProvider *provider)
{
    unlist(provider, 1);
}

void hidden_provider_class_init(HiddenProviderClass *klass)
{
    GST_DEVICE_PROVIDER_CLASS(klass)->start = hiddenStart;
    GST_DEVICE_PROVIDER_CLASS(klass)->stop = hiddenStop;
    gst_device_provider_class_set_static_metadata(GST_DEVICE_PROVIDER_CLASS(klass), "Hidden devices", "Source/Audio",
                                                  "Hidden by the other scripted provider", "tests");
}

void hidden_provider_init(HiddenProvider *)
{}

// The hiding provider ranks above the hidden one, as a sound server's does
// above the sound cards'.
gboolean registerProviders(GstPlugin *plugin)
{
    return gst_device_provider_register(plugin, "lumohidingprovider", GST_RANK_PRIMARY + 2,
                                        hiding_provider_get_type()) &&
           gst_device_provider_register(plugin, kHiddenName, GST_RANK_PRIMARY + 1, hidden_provider_get_type());
}

} // namespace

class TestHiddenDeviceProviders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        gst_init(nullptr, nullptr);
        QVERIFY(gst_plugin_register_static(GST_VERSION_MAJOR, GST_VERSION_MINOR, "lumohidingdevices",
                                           "Scripted providers that hide one another", registerProviders, "1.0", "LGPL",
                                           "tests", "tests", "tests"));
    }

    void aHiddenProviderIsNotStarted_data()
    {
        QTest::addColumn<bool>("hiderStarts");
        QTest::addColumn<int>("hiddenStarts");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("a started provider hides it") << true << 0 << QStringList{QStringLiteral("Hiding mic")};
        QTest::newRow("the hiding provider cannot start") << false << 1 << QStringList{QStringLiteral("Hidden mic")};
    }

    void aHiddenProviderIsNotStarted()
    {
        QFETCH(bool, hiderStarts);
        QFETCH(int, hiddenStarts);
        QFETCH(QStringList, listed);
        g_hiderStarts = hiderStarts;
        g_hiddenStarts = 0;
        ilive::DeviceList list;
        ilive::listDevices("Audio/Source", list);
        QStringList names;
        for (const ilive::ListedDevice &device : list.entries)
            if (device.name == "Hiding mic" || device.name == "Hidden mic")
                names << QString::fromStdString(device.name);
        QCOMPARE(names, listed);
        QCOMPARE(g_hiddenStarts.load(), hiddenStarts);
    }
};

QTEST_MAIN(TestHiddenDeviceProviders)
#include "tst_hidden_device_providers.moc"
