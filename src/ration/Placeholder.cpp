// Keeps the library non-empty while it grows.
namespace gabrolix::ration {
}
