// The body of each layer's link check: the layer is linked whole around this empty unit.
namespace eapack {
int LayerCheckAnchor = 0;
} // namespace eapack
