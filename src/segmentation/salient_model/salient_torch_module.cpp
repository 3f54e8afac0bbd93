// SPDX-License-Identifier: GPL-3.0-or-later
// The salient-object model module over libtorch: the network written out in isnet_torch.cpp with
// the weights of the ONNX file, behind the same plain functions as the OpenCV DNN module (see
// salient_model.h). libtorch comes first: Qt's "slots" keyword macro would break its headers.
#undef slots
#include <ATen/Parallel.h>
#include <torch/torch.h>
#define slots Q_SLOTS

#include "segmentation/salient_model.h"
#include "segmentation/salient_model/isnet_torch.h"
#include "segmentation/salient_model/onnx_graph_reader.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

void setUpThreadsOnce() {
    // One core is left to the rest of the program (the window keeps drawing while subjects are
    // found): libtorch's OpenMP threads spin at every layer's barrier, so a team that shares its
    // cores with another busy thread waits out whole time slices, layer after layer. On two cores,
    // at 768 × 576, one thread ran the network in 0.95–1.2 s whatever else ran; two threads took
    // 0.7–0.9 s on a quiet machine but 4–5 s beside two busy compiler processes. OMP_NUM_THREADS,
    // when set, decides instead.
    // (libtorch's pool is shared with the other model runtime of the process.)
    static std::once_flag once;
    std::call_once(once, [] {
        int threads = std::max(1, int(std::thread::hardware_concurrency()) - 1);
        if (const char* asked = std::getenv("OMP_NUM_THREADS"); asked && std::atoi(asked) > 0) threads = std::atoi(asked);
        at::set_num_threads(threads);
    });
}

void* load(const std::string& path, std::string& error) {
    try {
        setUpThreadsOnce();
        c10::InferenceMode guard;
        const tessivo::onnx_graph::Graph graph = tessivo::onnx_graph::read(path);
        return tessivo::isnet::build(graph).release();
    } catch (const c10::Error& e) {
        error = e.what_without_backtrace();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return nullptr;
}

bool run(void* network, const cv::Mat& bgr, cv::Size input, cv::Mat& probability, std::string& error) {
    if (!tessivo::salientRunInputIsValid(network, bgr, input, error)) return false;
    try {
        // OpenMP keeps its thread count per calling thread: this one takes libtorch's.
        setUpThreadsOnce();
        at::init_num_threads();
        c10::InferenceMode guard;
        // RGB in 0…1 less 0.5, the network's training normalisation, scaled as OpenCV's DNN blob is.
        cv::Mat resized, rgb;
        cv::resize(bgr, resized, input, 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(resized, rgb, cv::COLOR_BGR2RGB);
        rgb.convertTo(rgb, CV_32FC3, 1.0 / 255, -0.5);
        const at::Tensor image =
            torch::from_blob(rgb.data, {1, input.height, input.width, 3}, at::kFloat).permute({0, 3, 1, 2}).contiguous();
        const at::Tensor out = tessivo::isnet::forward(*static_cast<tessivo::isnet::Network*>(network), image).contiguous();
        if (out.dim() != 4 || out.size(2) != input.height || out.size(3) != input.width) {
            error = "the network's output is not one map at the input size";
            return false;
        }
        cv::Mat(input.height, input.width, CV_32F, out.data_ptr<float>()).copyTo(probability);
        return true;
    } catch (const c10::Error& e) {
        error = e.what_without_backtrace();
    } catch (const std::exception& e) {
        error = e.what();
    }
    return false;
}

void release(void* network) { tessivo::isnet::NetworkPtr(static_cast<tessivo::isnet::Network*>(network)); }

const tessivo::SalientModelInterface kInterface{tessivo::SalientModelInterface::kVersion, &load, &run, &release};

}  // namespace

extern "C" __attribute__((visibility("default"))) const tessivo::SalientModelInterface* tessivo_salient_torch_module() {
    return &kInterface;
}
