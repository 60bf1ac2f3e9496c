// Composition objects, recorded, and what the render pass paints of them.
#include "yat/platform/xaml/composition.hpp"

#include "render/composition_paint.hpp"
#include "render/render.hpp"

namespace xaml {

namespace comp = Microsoft::UI::Composition;
namespace gfx = yat::platform::gfx;
using comp::float2;
using comp::float3;
using namespace impl;

namespace impl {
namespace {

// One record serves every composition class: each uses the fields it has.
struct CompositionData {
    // The size serves visuals and rounded rectangles alike. A geometry's offset has a field of its
    // own because it has two components, where a visual's or a shadow's has three.
    float2 size, corner, geometry_offset, source_size;
    // A visual's or a shadow's. The z component is recorded and read back, but the painting below
    // uses x and y only.
    float3 offset;
    // Opaque black, for a colour brush and a shadow alike, until one is written.
    Windows::UI::Color color{0xFF, 0, 0, 0};
    float blur = 9;
    IInspectable clip, geometry, brush, shadow, mask, surface, source;
    // Null until ShapeVisual::Shapes() is first called, so readers must test it before asking for
    // its size.
    Windows::Foundation::Collections::IVector<comp::CompositionShape> shapes{nullptr};
    // The element whose picture shows the object, once it was given to one.
    std::weak_ptr<Node> shown_in;
};
CompositionData& data(const IInspectable& object) { return state_of<CompositionData>(self(object)); }

// `object` and what it holds show in `element`'s picture now.
void show_in(const IInspectable& object, const std::weak_ptr<Node>& element) {
    // Ends the walk at an unset member, and makes clearing a member through a setter harmless.
    if (!object) return;
    CompositionData& d = data(object);
    // An object already marked for this element is taken to have its members marked too, so the
    // walk stops here. Two empty references compare equal as well: giving an object to a holder
    // that shows nowhere walks nothing.
    if (d.shown_in.lock() == element.lock()) return;
    // Set before the members are visited: should objects refer to each other in a ring, the walk
    // meets the mark above and ends instead of recursing for ever.
    d.shown_in = element;
    // Each object-valued field of the record must be in this list. One left out would keep its
    // object unmarked when the holder is given to an element, and later writes to that object
    // would not find the element to redraw.
    for (const IInspectable* member : {&d.clip, &d.geometry, &d.brush, &d.shadow, &d.mask, &d.surface, &d.source})
        show_in(*member, element);
    if (d.shapes)
        for (std::uint32_t i = 0; i < d.shapes.Size(); ++i) show_in(d.shapes.GetAt(i), element);
}

// A write to `object`: the element it shows in is drawn again (one in no
// live tree shows nowhere yet: being added to one is a change of its own);
// one its maker alone holds shows nowhere yet either, and one given to what is
// not known to show in an element may show anywhere.
void note_written(const IInspectable& object) {
    // The narrow case comes first: with a known element only that element's picture is marked. The
    // lock also covers an element that has since been destroyed, which falls through to the
    // general case below.
    if (NodePtr element = data(object).shown_in.lock()) {
        if (element->live) note_picture_change_in(*element);
        return;
    }
    // The wide fallback marks the whole picture. A brush being set up by the code that just
    // created it skips this, so building a tree of objects costs no redraws.
    if (!held_by_its_maker_alone(self(object))) note_picture_change();
}

// The two play different parts in painting: the clip of visual cuts the element itself, while
// child is drawn as an extra picture of its own.
struct ElementVisuals {
    NodePtr visual;
    NodePtr child;
};

// One compositor for each thread, so reaching it takes no lock. It is returned by reference
// because callers both fill the slot and clear it.
NodePtr& thread_compositor() {
    static thread_local NodePtr compositor;
    return compositor;
}
void forget_compositor() { thread_compositor() = nullptr; }

// The fault is taken before the node is made, under the class's name followed by ".Create", so
// each class's creation can be made to fail separately.
template <class T>
T make_object() {
    take_fault(std::string(T::class_info().name) + ".Create");
    return as_handle<T>(make_node(T::class_info()));
}

// A new object with one of its members given.
template <class T>
T made_with(IInspectable CompositionData::*member, const IInspectable& value) {
    T object = make_object<T>();
    // Written straight into the record, without show_in or note_written: a new object shows in no
    // element yet. Its member is marked later, when show_in walks the new object on its being
    // given to an element.
    data(object).*member = value;
    return object;
}

// A rounded rectangle geometry's box and the radius of its corners.
std::optional<std::pair<gfx::Rect, double>> rounded_box(const IInspectable& geometry) {
    // The only geometry class with a shape here; any other gives nothing, and the callers then
    // leave out the clip or keep the plain box.
    auto rounded = geometry.try_as<comp::CompositionRoundedRectangleGeometry>();
    if (!rounded) return std::nullopt;
    const CompositionData& g = data(rounded);
    // A negative size counts as zero, which also keeps the upper bound of the clamp below from
    // falling under its lower one.
    double w = std::max(0.0f, g.size.x), h = std::max(0.0f, g.size.y);
    // One radius serves all corners: the smaller of the two given, at most half the shorter side.
    // A box of 100 by 40 with a corner of (30, 25) takes 25, cut down to 20.
    double r = std::clamp(static_cast<double>(std::min(g.corner.x, g.corner.y)), 0.0, std::min(w, h) / 2);
    return std::pair{gfx::Rect{g.geometry_offset.x, g.geometry_offset.y, w, h}, r};
}

std::optional<gfx::Path> geometry_path(const IInspectable& geometry) {
    auto box = rounded_box(geometry);
    if (!box) return std::nullopt;
    return gfx::Path::rounded_rectangle(box->first, gfx::CornerRadius::uniform(box->second));
}

// The geometry a shadow follows: its mask's first shape, as far as the mask leads to one.
IInspectable mask_geometry(const IInspectable& mask) {
    // The chain is surface brush, visual surface, shape visual, first sprite shape, geometry. Any
    // missing or different link gives null, and the shadow then follows the visual's own box. Only
    // the geometry is taken: the shape's fill, the source visual's offset and the surface's source
    // size have no say.
    auto brush = mask.try_as<comp::CompositionSurfaceBrush>();
    if (!brush) return nullptr;
    auto surface = data(brush).surface.try_as<comp::CompositionVisualSurface>();
    if (!surface) return nullptr;
    auto visual = data(surface).source.try_as<comp::ShapeVisual>();
    if (!visual || !data(visual).shapes || data(visual).shapes.Size() == 0) return nullptr;
    auto shape = data(visual).shapes.GetAt(0).try_as<comp::CompositionSpriteShape>();
    return shape ? data(shape).geometry : nullptr;
}
std::optional<gfx::Path> mask_path(const IInspectable& mask) {
    IInspectable geometry = mask_geometry(mask);
    return geometry ? geometry_path(geometry) : std::nullopt;
}

gfx::Color colour(const Windows::UI::Color& c) { return {c.A, c.R, c.G, c.B}; }

}  // namespace

// Sets the clip and leaves it on the painter: there is no save or restore here, so it holds until
// the caller restores. It looks records up with find_state, so painting an element that has no
// visual creates nothing for it.
void clip_to_element_visual(gfx::Painter& p, const Node& element) {
    const ElementVisuals* v = find_state<ElementVisuals>(element);
    if (!v || !v->visual) return;
    const CompositionData* d = find_state<CompositionData>(*v->visual);
    if (!d || !d->clip) return;
    auto clip = d->clip.try_as<comp::CompositionGeometricClip>();
    if (!clip) return;
    // A geometry without a path sets no clip at all, so the element is painted whole rather than
    // hidden.
    if (auto path = geometry_path(data(clip).geometry)) p.clip(*path);
}

bool has_element_visual(const Node& element) {
    const ElementVisuals* v = find_state<ElementVisuals>(element);
    // The record's existence proves nothing: merely asking for an element's child visual creates
    // an empty one. Hence the look at both members.
    return v != nullptr && (v->visual || v->child);
}

// The box is in the element's coordinates and must cover all that paint_child_visual draws; a
// change to what is painted there needs its match here. Both accept a SpriteVisual only.
std::optional<gfx::Rect> child_visual_box(const Node& element) {
    const ElementVisuals* v = find_state<ElementVisuals>(element);
    if (!v || !v->child || !class_is(*v->child, comp::SpriteVisual::class_info())) return std::nullopt;
    const CompositionData& d = state_of<CompositionData>(*v->child);
    gfx::Rect box{d.offset.x, d.offset.y, std::max(0.0f, d.size.x), std::max(0.0f, d.size.y)};
    auto shadow = d.shadow.try_as<comp::DropShadow>();
    // A fully transparent shadow is not painted either, so it must not widen the box.
    if (!shadow || data(shadow).color.A == 0) return box;
    // As paint_child_visual draws it: the outline at the visual's and the shadow's offsets, blurred.
    const CompositionData& s = data(shadow);
    // Relative to the visual's own corner. A mask's rectangle replaces it whole, its geometry
    // offset included.
    gfx::Rect outline{0, 0, box.width, box.height};
    if (IInspectable geometry = mask_geometry(s.mask))
        if (auto rounded = rounded_box(geometry)) outline = rounded->first;
    const double reach = gfx::shadow_reach(s.blur);
    // A 100 by 50 visual at (10, 10), its shadow offset by (0, 4) and a reach of 18 give a shadow
    // box from (-8, -4), 136 wide and 86 high. The reach counts twice in the sizes, once for each
    // side.
    const gfx::Rect fallen{box.x + s.offset.x + outline.x - reach, box.y + s.offset.y + outline.y - reach,
                           outline.width + 2 * reach, outline.height + 2 * reach};
    // The smallest rectangle round both boxes. In the example above the shadow's edges at 128 and
    // 82 lie beyond the visual's at 110 and 60, so the result is the shadow's box; a shadow thrown
    // far off would take in the gap as well.
    const double left = std::min(box.x, fallen.x), top = std::min(box.y, fallen.y);
    return gfx::Rect{left, top, std::max(box.x + box.width, fallen.x + fallen.width) - left,
                     std::max(box.y + box.height, fallen.y + fallen.height) - top};
}

void paint_child_visual(gfx::Painter& p, const Node& element) {
    const ElementVisuals* v = find_state<ElementVisuals>(element);
    if (!v || !v->child || !class_is(*v->child, comp::SpriteVisual::class_info())) return;
    const CompositionData& d = state_of<CompositionData>(*v->child);
    // Paired with the restore at the end, so the translation does not reach what is painted next.
    // No return may be added between the two.
    p.save();
    p.transform(gfx::Matrix::translation(d.offset.x, d.offset.y));  // the mask's shape moves with the visual
    gfx::Rect box{0, 0, std::max(0.0f, d.size.x), std::max(0.0f, d.size.y)};
    if (auto shadow = d.shadow.try_as<comp::DropShadow>()) {
        const CompositionData& s = data(shadow);
        // The visual's box is the outline until a mask leads to a shape.
        gfx::Path outline = gfx::Path::rectangle(box);
        if (auto masked = mask_path(s.mask)) outline = *masked;
        // Drawn before the brush, so the fill covers the part of the shadow that lies under the
        // visual.
        if (s.color.A > 0) p.drop_shadow(outline, colour(s.color), {s.offset.x, s.offset.y}, s.blur);
    }
    // Only a colour brush paints anything, and it fills the plain box: the mask shapes the shadow,
    // never the fill.
    if (auto brush = d.brush.try_as<comp::CompositionColorBrush>()) p.fill_rectangle(box, colour(data(brush).color));
    p.restore();
}

}  // namespace impl

namespace Microsoft::UI::Composition {

// The bases matter to the members below: Size, Offset and Clip are defined once on Visual and
// serve sprite, shape and container visuals, and a surface brush accepts a visual surface because
// that derives from ICompositionSurface.
YAT_XAML_CLASS_RECORD(CompositionObject, IInspectable, "CompositionObject")
YAT_XAML_CLASS_RECORD(CompositionBrush, CompositionObject, "CompositionBrush")
YAT_XAML_CLASS_RECORD(CompositionColorBrush, CompositionBrush, "CompositionColorBrush")
YAT_XAML_CLASS_RECORD(ICompositionSurface, CompositionObject, "ICompositionSurface")
YAT_XAML_CLASS_RECORD(CompositionSurfaceBrush, CompositionBrush, "CompositionSurfaceBrush")
YAT_XAML_CLASS_RECORD(CompositionGeometry, CompositionObject, "CompositionGeometry")
YAT_XAML_CLASS_RECORD(CompositionRoundedRectangleGeometry, CompositionGeometry, "CompositionRoundedRectangleGeometry")
YAT_XAML_CLASS_RECORD(CompositionClip, CompositionObject, "CompositionClip")
YAT_XAML_CLASS_RECORD(CompositionGeometricClip, CompositionClip, "CompositionGeometricClip")
YAT_XAML_CLASS_RECORD(CompositionShape, CompositionObject, "CompositionShape")
YAT_XAML_CLASS_RECORD(CompositionSpriteShape, CompositionShape, "CompositionSpriteShape")
YAT_XAML_CLASS_RECORD(CompositionShadow, CompositionObject, "CompositionShadow")
YAT_XAML_CLASS_RECORD(DropShadow, CompositionShadow, "DropShadow")
YAT_XAML_CLASS_RECORD(Visual, CompositionObject, "Visual")
YAT_XAML_CLASS_RECORD(ContainerVisual, Visual, "ContainerVisual")
YAT_XAML_CLASS_RECORD(ShapeVisual, ContainerVisual, "ShapeVisual")
YAT_XAML_CLASS_RECORD(SpriteVisual, ContainerVisual, "SpriteVisual")
YAT_XAML_CLASS_RECORD(CompositionVisualSurface, ICompositionSurface, "CompositionVisualSurface")
YAT_XAML_CLASS_RECORD(Compositor, IInspectable, "Compositor")

// A recorded member; a write shows on the next frame.
#define YAT_COMPOSITION_VALUE(Cls, Type, Name, field)                      \
    Type Cls::Name() const { return data(*this).field; }                  \
    void Cls::Name(const Type& value) const {                             \
        data(*this).field = value;                                        \
        note_written(*this);                                              \
    }
#define YAT_COMPOSITION_OBJECT(Cls, Type, Name, field)                     \
    Type Cls::Name() const { return data(*this).field.as<Type>(); }       \
    void Cls::Name(const Type& value) const {                             \
        data(*this).field = value;                                        \
        show_in(value, data(*this).shown_in);                             \
        note_written(*this);                                              \
    }

Composition::Compositor CompositionObject::Compositor() const {
    self(*this);
    NodePtr& c = thread_compositor();
    if (!c) {
        // Made on the first request and shared by every composition object of the thread from then
        // on. The release hook is registered along with it, since the slot would otherwise keep
        // the node; a compositor made after a release registers again.
        c = make_node(Compositor::class_info());
        at_release(&forget_compositor);
    }
    return as_handle<Composition::Compositor>(c);
}
// An object-valued setter marks the new value before it reports the write. Giving a shown visual a
// new clip thus marks the clip and its geometry too, and a later write to that geometry's Size
// finds the element to redraw.
YAT_COMPOSITION_VALUE(CompositionColorBrush, Windows::UI::Color, Color, color)
YAT_COMPOSITION_OBJECT(CompositionSurfaceBrush, ICompositionSurface, Surface, surface)
YAT_COMPOSITION_VALUE(CompositionRoundedRectangleGeometry, float2, CornerRadius, corner)
YAT_COMPOSITION_VALUE(CompositionRoundedRectangleGeometry, float2, Offset, geometry_offset)
YAT_COMPOSITION_VALUE(CompositionRoundedRectangleGeometry, float2, Size, size)
YAT_COMPOSITION_OBJECT(CompositionGeometricClip, CompositionGeometry, Geometry, geometry)
YAT_COMPOSITION_OBJECT(CompositionSpriteShape, CompositionGeometry, Geometry, geometry)
YAT_COMPOSITION_OBJECT(CompositionSpriteShape, CompositionBrush, FillBrush, brush)
YAT_COMPOSITION_VALUE(DropShadow, Windows::UI::Color, Color, color)
float DropShadow::BlurRadius() const { return data(*this).blur; }
// Spelled out instead of using the macro because the value is checked first.
void DropShadow::BlurRadius(float value) const {
    // Refuses NaN along with negative numbers, and does so before anything is stored or redrawn.
    // Zero is allowed.
    if (!(value >= 0)) throw hresult_error(E_INVALIDARG);
    data(*this).blur = value;
    note_written(*this);
}
YAT_COMPOSITION_VALUE(DropShadow, float3, Offset, offset)
YAT_COMPOSITION_OBJECT(DropShadow, CompositionBrush, Mask, mask)
YAT_COMPOSITION_VALUE(Visual, float2, Size, size)
YAT_COMPOSITION_VALUE(Visual, float3, Offset, offset)
YAT_COMPOSITION_OBJECT(Visual, CompositionClip, Clip, clip)
Windows::Foundation::Collections::IVector<CompositionShape> ShapeVisual::Shapes() const {
    // Bound by reference so that the list made here lands in the record. Later calls return the
    // same list, which show_in and mask_geometry read.
    auto& shapes = data(*this).shapes;
    if (!shapes) shapes = single_threaded_vector<CompositionShape>();
    return shapes;
}
YAT_COMPOSITION_OBJECT(SpriteVisual, CompositionBrush, Brush, brush)
YAT_COMPOSITION_OBJECT(SpriteVisual, CompositionShadow, Shadow, shadow)
YAT_COMPOSITION_OBJECT(CompositionVisualSurface, Visual, SourceVisual, source)
YAT_COMPOSITION_VALUE(CompositionVisualSurface, float2, SourceSize, source_size)

SpriteVisual Compositor::CreateSpriteVisual() const { return make_object<SpriteVisual>(); }
ShapeVisual Compositor::CreateShapeVisual() const { return make_object<ShapeVisual>(); }
CompositionColorBrush Compositor::CreateColorBrush(const Windows::UI::Color& color) const {
    auto brush = make_object<CompositionColorBrush>();
    // Written directly, as made_with does: nobody can be showing the new brush yet, so there is no
    // redraw to ask for.
    data(brush).color = color;
    return brush;
}
CompositionSurfaceBrush Compositor::CreateSurfaceBrush(const ICompositionSurface& surface) const {
    return made_with<CompositionSurfaceBrush>(&CompositionData::surface, surface);
}
CompositionRoundedRectangleGeometry Compositor::CreateRoundedRectangleGeometry() const {
    return make_object<CompositionRoundedRectangleGeometry>();
}
CompositionGeometricClip Compositor::CreateGeometricClip(const CompositionGeometry& geometry) const {
    return made_with<CompositionGeometricClip>(&CompositionData::geometry, geometry);
}
CompositionSpriteShape Compositor::CreateSpriteShape(const CompositionGeometry& geometry) const {
    return made_with<CompositionSpriteShape>(&CompositionData::geometry, geometry);
}
// Starts with the record's defaults, opaque black with a blur of 9, so it paints as soon as it is
// given to a sprite visual that shows.
DropShadow Compositor::CreateDropShadow() const { return make_object<DropShadow>(); }
CompositionVisualSurface Compositor::CreateVisualSurface() const { return make_object<CompositionVisualSurface>(); }

}  // namespace Microsoft::UI::Composition

namespace Microsoft::UI::Xaml::Hosting {
comp::Visual ElementCompositionPreview::GetElementVisual(const UIElement& element) {
    take_fault("ElementCompositionPreview.GetElementVisual");
    auto& v = state_of<ElementVisuals>(self(element));
    // Made once for each element: later calls return the same visual, so a clip set through one
    // handle is there for the next and for the render pass.
    if (!v.visual) {
        v.visual = make_node(comp::ContainerVisual::class_info());
        // Set directly instead of through show_in, as a new visual holds nothing to walk. From
        // here on a write to the visual redraws its element. The link is weak, so the visual does
        // not keep alive the element that owns it.
        state_of<CompositionData>(*v.visual).shown_in = self(element).me;
    }
    return as_handle<comp::Visual>(v.visual);
}
void ElementCompositionPreview::SetElementChildVisual(const UIElement& element, const comp::Visual& visual) {
    take_fault("ElementCompositionPreview.SetElementChildVisual");
    Node& n = self(element);
    auto& v = state_of<ElementVisuals>(n);
    // Keeps the old visual alive until the comparison at the end. Were it freed on the
    // replacement, there would be nothing sound to compare the new one with.
    const NodePtr was = v.child;
    // A null visual takes the child away, after which the element paints without it.
    v.child = visual ? visual.node() : nullptr;
    // Marks the new visual and all it holds, so that later writes to its brush or shadow redraw
    // this element. Giving the same visual again changes nothing and asks for no redraw.
    show_in(visual, n.me);
    // What it painted goes with it: where the element is painted before, and after.
    if (was != v.child) note_picture_change_in(n);
}
comp::Visual ElementCompositionPreview::GetElementChildVisual(const UIElement& element) {
    // The look-up creates the element's record if there was none, with both members empty, which
    // has_element_visual allows for.
    NodePtr child = state_of<ElementVisuals>(self(element)).child;
    return child ? as_handle<comp::Visual>(child) : comp::Visual(nullptr);
}
}  // namespace Microsoft::UI::Xaml::Hosting

}  // namespace xaml
